/*
 * Tests the add-to-cart dialog Tstokayarinti and the two functions that fill it: EklemeIcinDoldur
 * from a stock record, chosen by source list and customer role, and DegistirmeIcinDoldur from a
 * cart line. tekKayit builds a one-record ClientDataSet whose field types follow the values'
 * variant types; stokKaydi uses it for a stock record with fixed texts and the given K, prices and
 * VAT. The other tests drive the shown dialog: the total following the quantity, Enter in boxes
 * and on buttons, and cancelling.
 */
#include "catalogue/sepeteekle.h"
#include "catalogue/tstokayarinti.h"

#include "platform/dataset/clientdataset.h"
#include "session/ortak.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using katalog::StokKaynagi;

// Needed so StokKaynagi can be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(katalog::StokKaynagi)

namespace {

// A field name and its value; the value's type also picks the field's type.
struct Alan {
    const char *ad;
    QVariant deger;
};

// One record with the given fields (doubles, ints and texts by the value's type).
void tekKayit(data::ClientDataSet &ds, const QList<Alan> &alanlar)
{
    // Closed first so a dataset that is already open can be given new field definitions.
    ds.Close();
    QList<data::FieldDef> defs;
    for (const Alan &a : alanlar) {
        // Values that are neither double nor int become WideString fields of size 100.
        data::FieldType t = data::FieldType::WideString;
        if (a.deger.typeId() == QMetaType::Double)
            t = data::FieldType::Double;
        else if (a.deger.typeId() == QMetaType::Int)
            t = data::FieldType::Int32;
        defs << data::FieldDef{QString::fromLatin1(a.ad), t, 100, false};
    }
    ds.FieldDefs() = defs;
    ds.CreateDataSet();
    ds.Append();
    // Values are set between Append and Post, so the record is stored with every field filled.
    for (const Alan &a : alanlar)
        ds.FieldByName(QString::fromLatin1(a.ad)).SetAsVariant(a.deger);
    ds.Post();
}

void stokKaydi(data::ClientDataSet &ds, int k, double fiyat, double kdvDahil, double net, int kdv)
{
    tekKayit(ds, {{"STOK_STOKNO", 7},
                  {"BARKOD", QStringLiteral("FR-100")},
                  {"ADI", QStringLiteral("FREN BALATASI")},
                  {"MARKA", QStringLiteral("KOLTEK")},
                  {"FINISHKOD", QStringLiteral("F1")},
                  {"MODEL", QStringLiteral("DOBLO")},
                  {"K", k},
                  {"FIYAT", fiyat},
                  {"KDVDAHIL", kdvDahil},
                  {"NETFIYAT", net},
                  {"KDV", kdv},
                  {"INDIRIMYAZI", QStringLiteral("20+5")}});
}

void tusaBas(QWidget *w, Qt::Key key)
{
    QTest::keyClick(w, key);
}

} // namespace

class TestStokAyarinti : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void fiyatlarListeyeGoreDolar_data()
    {
        QTest::addColumn<StokKaynagi>("kaynak");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("musteriTipi");
        QTest::addColumn<QString>("birimfiyat");
        QTest::addColumn<QString>("kdvdahiltutar");
        QTest::addColumn<QString>("indtutar");
        QTest::addColumn<double>("kdvlifiyat");
        QTest::addColumn<QString>("label2");
        QTest::addColumn<QString>("indirimoran");
        QTest::addColumn<bool>("fiyatDuzenlenir");

        // FIYAT 1.250, KDVDAHIL 1.140,50, NETFIYAT 950,425, KDV 20: NETFIYAT × 1,2 = 1.140,51 rounded.
        QTest::newRow("stok, K=0") << StokKaynagi::StokListesi << 0 << 3 << "1.250,00" << "1.140,50" << "950,43"
                                   << 1140.5 << "Fiyat:" << "İndirim: %20+5" << false;
        QTest::newRow("stok, K>0") << StokKaynagi::StokListesi << 1 << 3 << "1.250,00" << "1.140,50" << "950,43"
                                   << 1140.5 << "Kampanyalı Fiyat:" << "Kampanyalı 20+5" << false;
        // A negative K fills no price, so every price box reads 0,00 and the discount label has no
        // rate.
        QTest::newRow("stok, K<0 fills no price")
            << StokKaynagi::StokListesi << -1 << 3 << "0,00" << "0,00" << "0,00" << 0.0 << "Fiyat:" << "İndirim:"
            << false;
        // Role 1 makes the unit price editable for a stock-list part.
        QTest::newRow("stok, representative") << StokKaynagi::StokListesi << 0 << 1 << "1.250,00" << "1.140,50"
                                              << "950,43" << 1140.5 << "Fiyat:" << "İndirim: %20+5" << true;
        // For the new-stock list the VAT price box shows 1.140,51, while kdvlifiyat keeps the
        // record's 1140.5; the discount label here has its own spacing.
        QTest::newRow("yeni, K=0 computes the price with VAT")
            << StokKaynagi::YeniStoklar << 0 << 2 << "1.250,00" << "1.140,51" << "950,43" << 1140.5 << "Fiyat:"
            << "İndirim:  % 20+5" << true;
        QTest::newRow("yeni, K>0") << StokKaynagi::YeniStoklar << 1 << 4 << "1.250,00" << "1.140,50" << "950,43"
                                   << 1140.5 << "Kampanyalı Fiyat:" << "Kampanyalı 20+5" << false;
        // The campaign source always uses the campaign labels, and even role 1 cannot edit the
        // price.
        QTest::newRow("kampanya, representative cannot change the price")
            << StokKaynagi::Kampanyali << 0 << 1 << "1.250,00" << "1.140,50" << "950,43" << 1140.5
            << "Kampanyalı Fiyat:" << "Kampanyalı 20+5" << false;
    }
    void fiyatlarListeyeGoreDolar()
    {
        QFETCH(StokKaynagi, kaynak);
        QFETCH(int, k);
        QFETCH(int, musteriTipi);
        data::ClientDataSet ds;
        stokKaydi(ds, k, 1250, 1140.5, 950.425, 20);
        Tstokayarinti d;
        katalog::EklemeIcinDoldur(d, kaynak, ds, musteriTipi);
        QFETCH(QString, birimfiyat);
        QCOMPARE(d.birimfiyat->text(), birimfiyat);
        QFETCH(QString, kdvdahiltutar);
        QCOMPARE(d.kdvdahiltutar->text(), kdvdahiltutar);
        QFETCH(QString, indtutar);
        QCOMPARE(d.indtutar->text(), indtutar);
        QFETCH(double, kdvlifiyat);
        // kdvlifiyat is a public member, compared exactly.
        QCOMPARE(d.kdvlifiyat, kdvlifiyat);
        QFETCH(QString, label2);
        QCOMPARE(d.Label2->text(), label2);
        QFETCH(QString, indirimoran);
        QCOMPARE(d.indirimoran->text(), indirimoran);
        QFETCH(bool, fiyatDuzenlenir);
        // The price counts as editable exactly when its box is not read-only.
        QCOMPARE(!d.birimfiyat->isReadOnly(), fiyatDuzenlenir);
        QCOMPARE(d.barkod->text(), QStringLiteral("FR-100"));
        QCOMPARE(d.adi->text(), QStringLiteral("FREN BALATASI"));
        QCOMPARE(d.marka->text(), QStringLiteral("KOLTEK"));
        QCOMPARE(d.finishkod->text(), QStringLiteral("F1"));
        QCOMPARE(d.model->text(), QStringLiteral("DOBLO"));
    }

    void eksikAlanDoldurmayiDurdurur()
    {
        data::ClientDataSet ds;
        // The record lacks K, KDVDAHIL, NETFIYAT and KDV, and filling must throw DataSetError
        // instead of going on with gaps.
        tekKayit(ds, {{"BARKOD", QStringLiteral("X")}, {"ADI", QStringLiteral("Y")}, {"MARKA", QString()},
                      {"FINISHKOD", QString()}, {"MODEL", QString()}, {"FIYAT", 1.0}});
        Tstokayarinti d;
        QVERIFY_THROWS_EXCEPTION(data::DataSetError, katalog::EklemeIcinDoldur(d, StokKaynagi::StokListesi, ds, 3));
    }

    void tutarAdetiIzler_data()
    {
        QTest::addColumn<double>("kdvli");
        QTest::addColumn<QString>("ilkTutar");
        QTest::addColumn<int>("adet");
        QTest::addColumn<QString>("tutar");
        QTest::newRow("3 × 12,50") << 12.5 << "12,50" << 3 << "37,50";
        // 0,125 shows as 0,13; twice it is 0,25.
        QTest::newRow("halves round away from zero") << 0.125 << "0,13" << 2 << "0,25";
        // 999,99 × 10000 = 9.999.900,00 with thousands separators.
        QTest::newRow("thousands") << 999.99 << "999,99" << 10000 << "9.999.900,00";
    }
    void tutarAdetiIzler()
    {
        QFETCH(double, kdvli);
        QFETCH(int, adet);
        Tstokayarinti d;
        // Both the member and the box are set, and geneltutar is read only once the dialog is
        // shown.
        d.kdvlifiyat = kdvli;
        d.kdvdahiltutar->setValue(kdvli);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QFETCH(QString, ilkTutar);
        QCOMPARE(d.geneltutar->text(), ilkTutar);
        d.adet->setValue(adet);
        QFETCH(QString, tutar);
        QCOMPARE(d.geneltutar->text(), tutar);
    }

    void tuslar()
    {
        Tstokayarinti d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // On show the quantity box has the focus with its text selected, so typing "7" replaces
        // the start value.
        QCOMPARE(QApplication::focusWidget(), d.adet);
        QVERIFY(d.adet->findChild<QLineEdit *>()->hasSelectedText());

        // Typing replaces the selected start value.
        QTest::keyClicks(d.adet, QStringLiteral("7"));

        // Enter in a price box is swallowed.
        d.birimfiyat->setReadOnly(false);
        d.birimfiyat->setFocus();
        tusaBas(d.birimfiyat, Qt::Key_Return);
        QVERIFY(d.isVisible());
        // The swallowed Enter leaves the dialog open with result 0.
        QCOMPARE(d.result(), 0);

        // Enter in the quantity box closes with OK and the typed quantity.
        d.adet->setFocus();
        // The keypad Enter in the quantity box accepts the dialog with the typed 7.
        tusaBas(d.adet, Qt::Key_Enter);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.miktar(), 7.0);
    }

    void odaktakiTusEnterIleCalisir_data()
    {
        QTest::addColumn<bool>("ekle"); // "Sipariş ekle" focused, else "Vazgeç"
        QTest::newRow("Sipariş ekle") << true;
        QTest::newRow("Vazgeç") << false;
    }
    // Enter on a focused button presses that button.
    void odaktakiTusEnterIleCalisir()
    {
        QFETCH(bool, ekle);
        Tstokayarinti d;
        d.show();
        // Waits for an active window so the button's focus takes effect.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // ParcaliTus1 is "Sipariş ekle" and accepts; ParcaliTus2 is "Vazgeç" and rejects.
        QPushButton *tus = ekle ? d.ParcaliTus1 : d.ParcaliTus2;
        tus->setFocus();
        tusaBas(tus, Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(ekle ? QDialog::Accepted : QDialog::Rejected));
    }

    void vazgecIptalEder()
    {
        Tstokayarinti d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.ParcaliTus2->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void degistirmeIcinSepetSatiriylaDolar()
    {
        data::ClientDataSet sepet;
        // A cart line whose NETBIRIMFIYAT 10 and KDV 18 give the VAT price 11,80; BIRIMFIYAT 12 is
        // only shown.
        tekKayit(sepet, {{"SIRANO", 41},
                         {"STOKNO", 7},
                         {"BARKOD", QStringLiteral("FR-100")},
                         {"STOKADI", QStringLiteral("FREN BALATASI")},
                         {"MARKA", QStringLiteral("KOLTEK")},
                         {"FINISHKOD", QStringLiteral("F1")},
                         {"MODEL", QStringLiteral("DOBLO")},
                         {"MIKTAR", 4.0},
                         {"BIRIMFIYAT", 12.0},
                         {"NETBIRIMFIYAT", 10.0},
                         {"KDV", 18}});
        Tstokayarinti d;
        katalog::DegistirmeIcinDoldur(d, sepet);
        QCOMPARE(d.adi->text(), QStringLiteral("FREN BALATASI"));
        QCOMPARE(d.birimfiyat->text(), QStringLiteral("12,00"));
        QCOMPARE(d.indtutar->text(), QStringLiteral("10,00"));
        QCOMPARE(d.kdvdahiltutar->text(), QStringLiteral("11,80"));
        QCOMPARE(d.kdvlifiyat, 11.8);
        QCOMPARE(d.adet->value(), 4);
        QCOMPARE(d.Label2->text(), QStringLiteral("Fiyat:"));
        QCOMPARE(d.indirimoran->text(), QStringLiteral("İndirim:"));
        // The price of an existing cart line cannot be edited.
        QVERIFY(d.birimfiyat->isReadOnly());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // 4 × 11,80 = 47,20.
        QCOMPARE(d.geneltutar->text(), QStringLiteral("47,20"));
    }
};

QTEST_MAIN(TestStokAyarinti)
#include "tst_stokayarinti.moc"
