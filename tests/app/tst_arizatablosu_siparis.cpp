// The fault table of the cart tab: its load with the delivery and cargo types, the marks, the
// cargo firms and the order.

#include "arizatablosu.h"

#include "ordering/tonaysip.h"
#include "ordering/tradiogrubu.h"
#include "ordering/tsepetsayfasi.h"
#include "ordering/tsiparispaneli.h"

#include <QComboBox>
#include <QRadioButton>
#include <QPushButton>

using namespace arizatablosu;

namespace {

// Second text expected, after kBaglanti, when the order screen runs with no connection.
const QString kSiparisHatasi = QStringLiteral("Sipariş Göndermede Hata");

TSepetSayfasi &sepet(Ortam &o) { return *o.form->sepetSayfasi; }

// Joins four values with '|': the cart's record count, the cart tab's caption, the number of
// choices in teslimbox and the number in boxkargo. For example, two cart lines, three delivery
// types and one cargo type give "2|<caption>|3|1".
QString sepetDurumu(Ortam &o)
{
    return QString::number(sepet(o).sepet.RecordCount()) + QLatin1Char('|') + o.sekmeBasligi(o.form->ssepet)
           + QLatin1Char('|') + QString::number(sepet(o).Panel4->teslimbox->Sayi()) + QLatin1Char('|')
           + QString::number(sepet(o).Panel4->boxkargo->Sayi());
}

// Walks the cart dataset from its first record and collects each line's SEC field, so three lines
// marked, unmarked and marked give "1,0,1". The dataset's cursor is left past the last record.
QString isaretler(Ortam &o)
{
    data::ClientDataSet &s = sepet(o).sepet;
    QStringList l;
    for (s.First(); !s.Eof(); s.Next())
        l << s.FieldByName(QStringLiteral("SEC")).AsString();
    return l.join(QLatin1Char(','));
}

// A cart with a marked line on the server, shown, and the cargo type with its one firm chosen.
void siparisHazirla(Ortam &o)
{
    // Puts one marked line (quantity 1, flag true) of ARIZA-1 on the server for the logged-in
    // customer before the tab is shown, so the tab's load finds it.
    o.sunucu.veri().sepet(o.form->sbilgi.CARINO, o.sunucu.veri().stokNo(QStringLiteral("ARIZA-1")), 1, true);
    o.sekmeyeGec(o.form->ssepet);
    // QVERIFY in a void helper only returns from this helper on failure; the steps below are then
    // skipped.
    QVERIFY(o.sakinles());
    TSiparisPaneli &p = *sepet(o).Panel4;
    p.boxkargo->Dugme(0)->click();
    // A firm is picked only when none is chosen and the combo holds a second entry.
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run what a
    // user's choice would run.
    if (p.kargocombo->currentIndex() <= 0 && p.kargocombo->count() > 1) {
        p.kargocombo->setCurrentIndex(1);
        Q_EMIT p.kargocombo->activated(1);
    }
}

void siparisGonder(Ortam &o)
{
    // The confirmation dialog is accepted through its Button1. The dynamic_cast to a reference
    // throws std::bad_cast if another kind of dialog opens first.
    o.pencere = [](QDialog &d) {
        dynamic_cast<TONAYSIP &>(d).Button1->click();
        return d.result();
    };
    // The dialog handler above must be set before this click, because the click opens the
    // confirmation.
    sepet(o).Panel4->Button1->click();
}

QList<Ekran> ekranListesi()
{
    QList<Ekran> l;
    // For the loading screens, showing the cart tab is both the set-up and the action, since the
    // tab loads when shown.
    const auto sepetiGoster = [](Ortam &o) { o.sekmeyeGec(o.form->ssepet); };
    {
        Ekran e;
        e.ad = QStringLiteral("cart");
        e.yontem = QStringLiteral("SepetVer2");
        e.hazirla = sepetiGoster;
        e.eylem = sepetiGoster;
        // The cart and the delivery types each open a connection.
        e.baglantiYok = {kBaglanti, kBaglanti};
        e.cagriHatasi = {kHataMetni};
        e.veri = sepetDurumu;
        // The cart screen passes when at least one line was loaded.
        e.basarili = [](Ortam &o) { return sepet(o).sepet.RecordCount() > 0; };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("delivery types");
        e.yontem = QStringLiteral("TeslimVer");
        e.hazirla = sepetiGoster;
        e.eylem = sepetiGoster;
        e.baglantiYok = {kBaglanti, kBaglanti};
        e.cagriHatasi = {kHataMetni};
        e.veri = sepetDurumu;
        // The delivery screen passes when teslimbox offers at least one choice.
        e.basarili = [](Ortam &o) { return sepet(o).Panel4->teslimbox->Sayi() > 0; };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("cart marks");
        e.yontem = QStringLiteral("SepetSecimGuncelle");
        e.hazirla = [](Ortam &o) {
            // Adds a second line, unmarked (quantity 2, flag false), so that "Hepsini Seç" has a
            // mark to change.
            o.sunucu.veri().sepet(o.form->sbilgi.CARINO, o.sunucu.veri().stokNo(QStringLiteral("ARIZA-2")), 2, false);
            o.sekmeyeGec(o.form->ssepet);
        };
        e.eylem = [](Ortam &o) { sepet(o).Button4->click(); }; // "Hepsini Seç"
        // Stops at the first line the server did not take.
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        e.veri = isaretler;
        // Passes only when no mark reads 0: "1,1" passes, "1,0" fails.
        e.basarili = [](Ortam &o) { return !isaretler(o).contains(QLatin1Char('0')); };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("cargo firms");
        e.yontem = QStringLiteral("KargolarVer");
        e.hazirla = sepetiGoster;
        e.eylem = [](Ortam &o) { sepet(o).Panel4->boxkargo->Dugme(0)->click(); };
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        e.veri = [](Ortam &o) { return QString::number(sepet(o).Panel4->kargocombo->count()); };
        // Needs at least two entries, the same condition under which siparisHazirla picks index 1.
        e.basarili = [](Ortam &o) { return sepet(o).Panel4->kargocombo->count() > 1; };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("order");
        e.yontem = QStringLiteral("SiparisKaydet");
        e.hazirla = siparisHazirla;
        e.eylem = siparisGonder;
        // Without a connection the order shows two texts: kBaglanti first, then kSiparisHatasi.
        e.baglantiYok = {kBaglanti, kSiparisHatasi};
        e.cagriHatasi = {kHataMetni};
        e.veri = sepetDurumu;
        // An answer cut in the middle may follow a saved order: the next order starts afresh.
        e.geriGelince = siparisHazirla;
        // The one message shown when the order is accepted.
        e.basariMesajlari = QStringList{QStringLiteral("Siparişiniz Gönderildi !")};
        l << e;
    }
    return l;
}

} // namespace

// m_tablo is built from ekranListesi() when the test object is made. Qt Test then calls
// initTestCase, ekranlar_data, ekranlar once per data row, and finally cleanupTestCase.
class TestArizaTablosuSiparis : public QObject {
    Q_OBJECT
    ArizaTablosu m_tablo{ekranListesi()};

private Q_SLOTS:
    void initTestCase()
    {
        m_tablo.basla();
        // Both stock codes are asked for once, after basla and before any row runs, so later
        // stokNo calls in the rows meet codes already requested here.
        m_tablo.sunucu().veri().stokNo(QStringLiteral("ARIZA-1"));
        m_tablo.sunucu().veri().stokNo(QStringLiteral("ARIZA-2"));
    }
    void cleanupTestCase() { m_tablo.bitir(); }

    // The table adds the data rows that ekranlar then runs one at a time.
    void ekranlar_data() { m_tablo.satirlar(); }
    void ekranlar() { m_tablo.calistir(); }
};

QTEST_MAIN(TestArizaTablosuSiparis)
#include "tst_arizatablosu_siparis.moc"
