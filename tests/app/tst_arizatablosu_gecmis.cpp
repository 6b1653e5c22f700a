// The fault table of the history screens: previous orders with the order detail and all order
// lines, the account statement with its invoice and collection windows, the order balances.

#include "arizatablosu.h"

#include "history/tcariekstresayfasi.h"
#include "history/toncekisiparislersayfasi.h"
#include "platform/grid/datagrid.h"

#include <QAction>

using namespace arizatablosu;

namespace {

// The record count as text: the form in which veri compares a screen's data before and after a
// failed call.
QString satirSayisi(data::ClientDataSet &ds) { return QString::number(ds.RecordCount()); }

// The statement shown with the focus on the first movement whose type passes `uygun`.
void hareketeGel(Ortam &o, const std::function<bool(const QString &)> &uygun)
{
    // Opening the statement tab loads the statement. Waiting with sakinles lets that load and its
    // completions finish before the rows are read.
    o.sekmeyeGec(o.form->sccariekstre);
    QVERIFY(o.sakinles());
    data::ClientDataSet &ds = o.form->ekstre->EKSTRE();
    for (int r = 0; r < ds.RecordCount(); ++r) {
        // MoveTo puts the dataset on row r, so FieldByName reads that row's movement type.
        ds.MoveTo(r);
        if (uygun(ds.FieldByName(QStringLiteral("TURADI")).AsString())) {
            // The focused grid row is the movement that H1Click acts on. The loop stops at the
            // first match.
            QVERIFY(o.form->ekstre->cxGrid5->setFocusedRow(r));
            return;
        }
    }
    // Reached only when no row matched; QFAIL ends the test row here.
    QFAIL("the demo statement has no such movement");
}

void siparisSec(Ortam &o)
{
    // Loads the previous orders and focuses the first one, which the detail and all-lines actions
    // work on. QVERIFY fails the row when that row cannot be focused.
    o.sekmeyeGec(o.form->sonceki);
    QVERIFY(o.sakinles());
    QVERIFY(o.form->oncekiler->cxGrid3->setFocusedRow(0));
}

QList<Ekran> ekranListesi()
{
    QList<Ekran> l;
    {
        Ekran e;
        e.ad = QStringLiteral("previous orders");
        e.yontem = QStringLiteral("OncekiSiparisler");
        // Opening the tab is both the preparation and the action, so the action repeats the same
        // load under the fault.
        e.hazirla = [](Ortam &o) { o.sekmeyeGec(o.form->sonceki); };
        e.eylem = e.hazirla;
        e.baglantiYok = {kBaglanti};
        // A failed call here shows the same connection text as a refused connection, not the
        // error's own text.
        e.cagriHatasi = {kBaglanti};
        e.veri = [](Ortam &o) { return satirSayisi(o.form->oncekiler->ONCEKILER()); };
        e.basarili = [](Ortam &o) { return o.form->oncekiler->ONCEKILER().RecordCount() > 0; };
        l << e;
    }
    // One row per detail method, so the fault hits either the lines or the footer while the other
    // one answers normally.
    for (const char *yontem : {"SiparisAyrintisi2", "SiparisAytintisiDip"}) {
        Ekran e;
        e.ad = QStringLiteral("order detail ") + QString::fromLatin1(yontem);
        e.yontem = QString::fromLatin1(yontem);
        e.hazirla = siparisSec;
        e.eylem = [](Ortam &o) { o.form->oncekiler->S1Click(); };
        e.baglantiYok = {kBaglanti}; // the lines fail first; the footer is not asked for
        e.cagriHatasi = {kHataMetni};
        // Empty hataSonrasi: the previous orders list must keep as many rows as before the failed
        // detail call.
        e.veri = [](Ortam &o) { return satirSayisi(o.form->oncekiler->ONCEKILER()); };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("all order lines");
        e.yontem = QStringLiteral("TumSiparislerVer");
        e.hazirla = siparisSec;
        // No veri or basarili here, so only the messages and the repeated call to the method are
        // checked.
        e.eylem = [](Ortam &o) { o.form->oncekiler->T1->trigger(); };
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("statement");
        e.yontem = QStringLiteral("CariEkstreVer");
        e.hazirla = [](Ortam &o) { o.sekmeyeGec(o.form->sccariekstre); };
        e.eylem = e.hazirla;
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kBaglanti};
        e.veri = [](Ortam &o) { return satirSayisi(o.form->ekstre->EKSTRE()); };
        e.basarili = [](Ortam &o) { return o.form->ekstre->EKSTRE().RecordCount() > 0; };
        l << e;
    }
    for (const char *yontem : {"FaturaGetir", "FaturaAltGetir"}) {
        Ekran e;
        e.ad = QStringLiteral("invoice ") + QString::fromLatin1(yontem);
        e.yontem = QString::fromLatin1(yontem);
        // Needs a statement movement whose type contains "Fatura". H1Click on it then opens the
        // invoice, and each row faults one of its two methods.
        e.hazirla = [](Ortam &o) { hareketeGel(o, [](const QString &t) { return t.contains(QStringLiteral("Fatura")); }); };
        e.eylem = [](Ortam &o) { o.form->ekstre->H1Click(); };
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        e.veri = [](Ortam &o) { return satirSayisi(o.form->ekstre->EKSTRE()); };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("collection");
        e.yontem = QStringLiteral("Tahsilat");
        // The collection row needs a movement whose type is exactly "Tahsilat", not merely one
        // containing it.
        e.hazirla = [](Ortam &o) { hareketeGel(o, [](const QString &t) { return t == QStringLiteral("Tahsilat"); }); };
        e.eylem = [](Ortam &o) { o.form->ekstre->H1Click(); };
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        e.veri = [](Ortam &o) { return satirSayisi(o.form->ekstre->EKSTRE()); };
        l << e;
    }
    {
        Ekran e;
        e.ad = QStringLiteral("order balances");
        e.yontem = QStringLiteral("BakiyelerVer2");
        e.hazirla = [](Ortam &o) { o.sekmeyeGec(o.form->sTabbakiyeler); };
        e.eylem = e.hazirla;
        e.baglantiYok = {kBaglanti};
        e.cagriHatasi = {kHataMetni};
        l << e;
    }
    return l;
}

} // namespace

// The member initialiser builds the screen list once, when the test object is constructed.
// initTestCase starts the shared server and cleanupTestCase drops it after every row.
class TestArizaTablosuGecmis : public QObject {
    Q_OBJECT
    ArizaTablosu m_tablo{ekranListesi()};

private Q_SLOTS:
    void initTestCase() { m_tablo.basla(); }
    void cleanupTestCase() { m_tablo.bitir(); }

    // One data row per screen and fault: nine screens times six faults gives fifty-four rows, each
    // run in a fresh Ortam.
    void ekranlar_data() { m_tablo.satirlar(); }
    void ekranlar() { m_tablo.calistir(); }
};

QTEST_MAIN(TestArizaTablosuGecmis)
#include "tst_arizatablosu_gecmis.moc"
