// The fault table of the catalogue screens: the stock search, the new and campaign stock tabs
// and the add-to-cart dialog.

#include "arizatablosu.h"

#include "catalogue/tkampanyalisayfasi.h"
#include "catalogue/tstokayarinti.h"
#include "catalogue/tyenistoklarsayfasi.h"
#include "ordering/tsepetsayfasi.h"
#include "platform/grid/datagrid.h"

#include <QPushButton>

using namespace arizatablosu;

namespace {

void ara(Ortam &o)
{
    o.form->araedit->setText(QStringLiteral("ARIZA"));
    o.form->SpeedButton2->click();
}

QString stokListesi(Ortam &o)
{
    return QString::number(o.form->stokListesi->stok().RecordCount()) + QLatin1Char('|')
           + o.sekmeBasligi(o.form->sstoklistesi);
}

// The dialog's "add" pressed; a line that was not added leaves the dialog open: it is closed.
void sepeteEkle(Ortam &o)
{
    o.pencere = [](QDialog &d) {
        auto &dlg = dynamic_cast<Tstokayarinti &>(d);
        dlg.ParcaliTus1->click();
        if (dlg.result() != QDialog::Accepted)
            dlg.reject();
        return dlg.result();
    };
    auto *g = o.form->yeniler->findChild<grid::DataGrid *>();
    QVERIFY(g->setFocusedRow(0));
    o.form->yeniler->SatirCiftTiklandi();
}

QList<Ekran> ekranListesi()
{
    QList<Ekran> l;
    {
        Ekran e;
        e.ad = QStringLiteral("stock search");
        e.yontem = QStringLiteral("StokAraGetir");
        e.hazirla = ara;
        e.eylem = ara;
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kBaglanti};
        e.veri = stokListesi;
        e.hataSonrasi = QStringLiteral("0|Stok Listesi"); // the list is emptied
        e.basarili = [](Ortam &o) { return o.form->stokListesi->stok().RecordCount() == 2; };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("new stock");
        e.yontem = QStringLiteral("YenilerVer2");
        e.hazirla = [](Ortam &o) { o.sekmeyeGec(o.form->syeniler); };
        e.eylem = e.hazirla;
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        e.veri = [](Ortam &o) { return QString::number(o.form->yeniler->veri().RecordCount()); };
        e.basarili = [](Ortam &o) { return o.form->yeniler->isEnabled() && o.form->yeniler->veri().RecordCount() > 0; };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("campaign stock");
        e.yontem = QStringLiteral("KampanyaliVer2");
        e.hazirla = [](Ortam &o) { o.sekmeyeGec(o.form->skampanyali); };
        e.eylem = e.hazirla;
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        e.veri = [](Ortam &o) { return QString::number(o.form->kampanyali->veri().RecordCount()); };
        e.basarili = [](Ortam &o) { return o.form->kampanyali->veri().RecordCount() > 0; };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("add to cart");
        e.yontem = QStringLiteral("SepetEkle2");
        // An empty cart, loaded: the part is added, not changed.
        e.hazirla = [](Ortam &o) {
            o.sunucu.veri().sql(QStringLiteral("DELETE FROM sepet WHERE carino = ?"), {o.form->sbilgi.CARINO});
            o.sekmeyeGec(o.form->ssepet);
            QVERIFY(o.sakinles());
            o.sekmeyeGec(o.form->syeniler);
        };
        e.eylem = sepeteEkle;
        // The picture and the send each open a connection.
        e.baglantiYok = {kBaglanti, kBaglanti};
        e.cagriHatasi = {kHataMetni};
        // Nothing added, the cart not reloaded. An answer cut in the middle follows the line
        // the server has added; the cart tab shows it when it loads again.
        e.veri = [](Ortam &o) {
            QString v = QString::number(o.form->sepetSayfasi->sepet.RecordCount());
            if (o.ariza != Ariza::YaridaKes)
                v += QLatin1Char('|') + QString::number(o.sunucu.yontemler().SepetVer2(o.form->sbilgi.CARINO).rowCount());
            return v;
        };
        l << e;
    }
    return l;
}

} // namespace

class TestArizaTablosuKatalog : public QObject {
    Q_OBJECT
    ArizaTablosu m_tablo{ekranListesi()};

private Q_SLOTS:
    void initTestCase()
    {
        m_tablo.basla();
        for (const char *kod : {"ARIZA-1", "ARIZA-2"}) {
            testsupport::StokTanimi s;
            s.kod = QString::fromLatin1(kod);
            s.adi = s.kod + QStringLiteral(" PARÇA");
            s.yeni = 1;
            s.kampfiyat = 80;
            m_tablo.sunucu().veri().stok(s);
        }
    }
    void cleanupTestCase() { m_tablo.bitir(); }

    void ekranlar_data() { m_tablo.satirlar(); }
    void ekranlar() { m_tablo.calistir(); }
};

QTEST_MAIN(TestArizaTablosuKatalog)
#include "tst_arizatablosu_katalog.moc"
