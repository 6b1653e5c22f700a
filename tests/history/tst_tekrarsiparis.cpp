// "Tekrar Sipariş Ver": a past order's lines go to the cart again at today's prices, each part
// by its stock number; a part the search no longer offers is reported, not lost.

#include "gecmisortami.h"

#include "history/tayrinti_siparis.h"
#include "history/tekrarsiparis.h"
#include "history/toncekisiparislersayfasi.h"
#include "ordering/hizlisiparis.h"
#include "ordering/thizlisiparis.h"

#include "platform/grid/datagrid.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include <map>

using siparis::Sonuc;

namespace {

// The outcome of each line of the review window, by the old line's code.
std::map<QString, Sonuc> inceleme(THizliSiparis &w)
{
    std::map<QString, Sonuc> m;
    for (const siparis::Satir &s : w.motor().satirlar())
        m[s.girdi.kod] = s.sonuc;
    return m;
}

bool bitmesiniBekle(THizliSiparis &w)
{
    return QTest::qWaitFor([&] { return !w.motor().calisiyor(); }, 20000);
}

} // namespace

class TestTekrarSiparis : public QObject {
    Q_OBJECT
private:
    // An order of three parts, after which the catalogue changed: FR-2 costs more now, FR-3 is
    // no longer offered, and FR-4's code went to a successor part (another stock number).
    int eskiSiparis(GecmisOrtami &o)
    {
        for (const char *kod : {"FR-1", "FR-2", "FR-3", "FR-4"})
            o.stokNo(QString::fromLatin1(kod));
        const int idno =
            o.siparis({{QStringLiteral("FR-1"), 2}, {QStringLiteral("FR-2"), 5}, {QStringLiteral("FR-3"), 1},
                       {QStringLiteral("FR-4"), 3}});
        o.sql(QStringLiteral("UPDATE stoklar SET fiyat1 = 180 WHERE kod = 'FR-2'"));
        o.sql(QStringLiteral("UPDATE stoklar SET arama = '' WHERE kod = 'FR-3'"));
        o.sql(QStringLiteral("UPDATE stoklar SET kod = 'FR-4-ESKI', arama = '' WHERE kod = 'FR-4'"));
        o.sunucu.veri().stok(testsupport::StokTanimi(QStringLiteral("FR-4"), QStringLiteral("YENİ FR-4")));
        return idno;
    }

    // Cart lines on the server: code → (quantity, unit price).
    std::map<QString, std::pair<double, double>> sepet(GecmisOrtami &o)
    {
        const server::ResultTable t = o.sunucu.yontemler().SepetVer2(o.sbilgi.CARINO);
        std::map<QString, std::pair<double, double>> m;
        for (int r = 0; r < t.rowCount(); ++r)
            m[t.value(r, QStringLiteral("BARKOD")).toString()] = {t.value(r, QStringLiteral("MIKTAR")).toDouble(),
                                                                  t.value(r, QStringLiteral("BIRIMFIYAT")).toDouble()};
        return m;
    }

private Q_SLOTS:
    // From the order detail window's button: the review shows every line; the cart gets the
    // parts still sold at today's price and the owner hears of it once.
    void ayrintiPenceresinden()
    {
        GecmisOrtami o;
        o.musteriGirer();
        const int idno = eskiSiparis(o);
        int degisti = 0;
        TGecmisBaglam b = o.baglam();
        b.sepetDegisti = [&] { ++degisti; };

        std::map<QString, Sonuc> sonuc;
        QString baslik;
        o.kayit.onNextDialog([&](QDialog &d) {
            auto *ayrinti = qobject_cast<Tayrinti_siparis *>(&d);
            if (!ayrinti)
                return int(QDialog::Rejected);
            d.show();
            d.resize(1284, 420);
            resimKaydet(&d, QStringLiteral("hizli-ayrinti"));
            if (ayrinti->TekrarSiparisVer->isVisible())
                ayrinti->TekrarSiparisVer->click();
            return int(QDialog::Accepted);
        });
        o.kayit.onNextDialog([&](QDialog &d) {
            auto *w = qobject_cast<THizliSiparis *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            baslik = w->windowTitle();
            w->show();
            bitmesiniBekle(*w);
            w->resize(1100, 420);
            resimKaydet(w, QStringLiteral("hizli-tekrar"));
            sonuc = inceleme(*w);
            return int(QDialog::Rejected);
        });
        gecmis::SiparisAyrintisiGoster(b, idno);

        QCOMPARE(baslik, QStringLiteral("Tekrar Sipariş Ver (Sipariş No %1)").arg(idno));
        QCOMPARE(sonuc.size(), size_t(4));
        QCOMPARE(sonuc[QStringLiteral("FR-1")], Sonuc::Eklendi);
        QCOMPARE(sonuc[QStringLiteral("FR-2")], Sonuc::Eklendi);
        QCOMPARE(sonuc[QStringLiteral("FR-3")], Sonuc::ArtikSatilmiyor);
        QCOMPARE(sonuc[QStringLiteral("FR-4")], Sonuc::ArtikSatilmiyor);
        const auto s = sepet(o);
        QCOMPARE(s.size(), size_t(2));
        QCOMPARE(s.at(QStringLiteral("FR-1")).first, 2.0);
        QCOMPARE(s.at(QStringLiteral("FR-2")), std::make_pair(5.0, 180.0));
        QCOMPARE(degisti, 1);
    }

    // From the previous orders' popup: the focused order, lines loaded first.
    void oncekiSiparislerdenMenuyle()
    {
        GecmisOrtami o;
        o.musteriGirer();
        for (const char *kod : {"FR-1", "FR-2"})
            o.stokNo(QString::fromLatin1(kod));
        const int idno = o.siparis({{QStringLiteral("FR-1"), 1}, {QStringLiteral("FR-2"), 4}});
        o.sunucu.veri().sepet(o.sbilgi.CARINO, o.stokNo(QStringLiteral("FR-2")), 1); // already in the cart
        int degisti = 0;
        TGecmisBaglam b = o.baglam();
        b.sepetDegisti = [&] { ++degisti; };
        TOncekiSiparislerSayfasi sayfa(b, nullptr);
        sayfa.Yukle();
        QTRY_VERIFY_WITH_TIMEOUT(!sayfa.yukleniyor() && sayfa.ONCEKILER().RecordCount() == 1, 10000);
        QVERIFY(sayfa.cxGrid3->setFocusedRow(0));
        QCOMPARE(sayfa.TekrarSiparisVer1->text(), QStringLiteral("Tekrar Sipariş Ver"));

        std::map<QString, Sonuc> sonuc;
        o.kayit.onNextDialog([&](QDialog &d) {
            auto *w = qobject_cast<THizliSiparis *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            bitmesiniBekle(*w);
            sonuc = inceleme(*w);
            return int(QDialog::Rejected);
        });
        sayfa.TekrarSiparisVer1->trigger();
        QCOMPARE(sonuc.size(), size_t(2));
        QCOMPARE(sonuc[QStringLiteral("FR-1")], Sonuc::Eklendi);
        QCOMPARE(sonuc[QStringLiteral("FR-2")], Sonuc::Eklendi);
        const auto s = sepet(o);
        QCOMPARE(s.at(QStringLiteral("FR-1")).first, 1.0);
        QCOMPARE(s.at(QStringLiteral("FR-2")).first, 5.0); // the cart's line raised, not a second line
        QCOMPARE(degisti, 1);
        Q_UNUSED(idno);
    }

    // The lines of an order as the reorder reads them: code, OEM number as the fallback.
    void satirlarOkunur()
    {
        data::ClientDataSet ds;
        ds.FieldDefs() = {{QStringLiteral("STOKNO"), data::FieldType::Int32, 0},
                          {QStringLiteral("BARKOD"), data::FieldType::WideString, 40},
                          {QStringLiteral("OEMNO"), data::FieldType::WideString, 40},
                          {QStringLiteral("STOKADI"), data::FieldType::WideString, 40},
                          {QStringLiteral("MIKTAR"), data::FieldType::Double, 0}};
        ds.CreateDataSet();
        auto ekle = [&](int no, const QString &kod, const QString &oem, double miktar) {
            ds.Append();
            ds.FieldByName(QStringLiteral("STOKNO")).SetAsInteger(no);
            ds.FieldByName(QStringLiteral("BARKOD")).SetAsString(kod);
            ds.FieldByName(QStringLiteral("OEMNO")).SetAsString(oem);
            ds.FieldByName(QStringLiteral("STOKADI")).SetAsString(QStringLiteral("PARÇA"));
            ds.FieldByName(QStringLiteral("MIKTAR")).SetAsFloat(miktar);
            ds.Post();
        };
        ekle(7, QStringLiteral("A-1"), QStringLiteral("OEM-1"), 2.5);
        ekle(8, QString(), QStringLiteral("OEM-2"), 1);
        ekle(9, QStringLiteral("A-3"), QString(), 0);
        const QList<siparis::Girdi> g = gecmis::TekrarSiparisSatirlari(ds);
        QCOMPARE(g.size(), 3);
        QCOMPARE(g[0].stokno, 7);
        QCOMPARE(g[0].kod, QStringLiteral("A-1"));
        QCOMPARE(g[0].yedekKod, QStringLiteral("OEM-1"));
        QCOMPARE(g[0].miktar, 2.5);
        QVERIFY(g[0].miktarGecerli);
        QCOMPARE(g[1].kod, QStringLiteral("OEM-2"));
        QVERIFY(!g[2].miktarGecerli);
    }
};

QTEST_MAIN(TestTekrarSiparis)
#include "tst_tekrarsiparis.moc"
