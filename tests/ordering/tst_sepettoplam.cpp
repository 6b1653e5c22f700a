// Totals of the marked cart lines and the order summary text.

#include "ordering/tonaysip.h"
#include "session/sepettoplam.h"

#include "platform/dataset/clientdataset.h"

#include <QLocale>
#include <QTest>

namespace {

struct Satir {
    // Written with SetAsVariant, so an invalid QVariant reaches the SEC column as it is, while the
    // other three members always go in as floats.
    QVariant sec; // invalid: NULL
    double tutar;
    // A percent rate: 10 on a net of 850 gives 85,00 in the "KDV 10" row.
    double indirim;
    double kdv;
};

// Builds the dataset with columns in the fixed order SEC, TUTAR, INDIRIMTUTAR, KDV, and appends
// one record per Satir in list order; the Fields(0..3) indexes below rely on that order.
void doldur(data::ClientDataSet &ds, const QList<Satir> &satirlar)
{
    ds.FieldDefs() = {{QStringLiteral("SEC"), data::FieldType::Int32},
                      {QStringLiteral("TUTAR"), data::FieldType::Double},
                      {QStringLiteral("INDIRIMTUTAR"), data::FieldType::Double},
                      {QStringLiteral("KDV"), data::FieldType::Double}};
    // The field definitions must be set before CreateDataSet, and the dataset must be created
    // before Append can add records.
    ds.CreateDataSet();
    for (const Satir &s : satirlar) {
        ds.Append();
        ds.Fields(0).SetAsVariant(s.sec);
        ds.Fields(1).SetAsFloat(s.tutar);
        ds.Fields(2).SetAsFloat(s.indirim);
        ds.Fields(3).SetAsFloat(s.kdv);
        // Each record is posted before the next Append, so every Satir becomes its own row.
        ds.Post();
    }
}

} // namespace

// Needed so QList<Satir> can serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Satir)

class TestSepetToplam : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected amounts are written in this locale's form, with a dot for thousands and a comma
    // for decimals, as in "1.000,00".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void toplamlar_data()
    {
        QTest::addColumn<QList<Satir>>("satirlar");
        // The order matches the list built in toplamlar(): ara, ind, net, vergi, genel.
        QTest::addColumn<QStringList>("beklenen"); // Toplam, İndirim, Ara Toplam, Vergi, Genel Toplam

        QTest::newRow("empty cart") << QList<Satir>{} << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"};
        // Each 0.125 becomes 0,13 before it is added, so the total is 0,26 and not 0,25; 18 % of
        // 0,26 is 0,0468, shown as 0,05, and 0,26 + 0,05 gives 0,31.
        QTest::newRow("rounded after every line")
            << QList<Satir>{{1, 0.125, 0, 18}, {1, 0.125, 0, 18}}
            << QStringList{"0,26", "0,00", "0,26", "0,05", "0,31"};
        // Each rate on its own net: 10 % and 1 % parts no longer pay 20 %.
        QTest::newRow("KDV 10") << QList<Satir>{{1, 1000, 150, 10}}
                                << QStringList{"1.000,00", "150,00", "850,00", "85,00", "935,00"};
        // 1 % of the 850 net is 8,50, so the grand total is 858,50.
        QTest::newRow("KDV 1") << QList<Satir>{{1, 1000, 150, 1}}
                               << QStringList{"1.000,00", "150,00", "850,00", "8,50", "858,50"};
        // The marked lines total 100 + 100 + 50 = 250 with a discount of 10, giving a net of 240.
        // VAT is 20 % of 100 plus 10 % of (90 + 50), so 20 + 14 = 34. The unmarked 900 line at 1 %
        // adds nothing.
        QTest::newRow("mixed rates, unmarked rate left out")
            << QList<Satir>{{1, 100, 0, 20}, {1, 100, 10, 10}, {0, 900, 0, 1}, {1, 50, 0, 10}}
            << QStringList{"250,00", "10,00", "240,00", "34,00", "274,00"};
        // Every line at 20 %: VAT on the summed net, as it always was (per line it would be 4,02).
        QTest::newRow("all 20 %") << QList<Satir>{{1, 10.03, 0, 20}, {1, 10.03, 0, 20}}
                                  << QStringList{"20,06", "0,00", "20,06", "4,01", "24,07"};
        // Only the line marked 1 counts; the lines marked 0, NULL and 2 are all left out. That
        // gives 100 − 10 = 90 net, 20 % of it is 18, and the total is 108.
        QTest::newRow("unmarked and empty marks skipped")
            << QList<Satir>{{0, 500, 50, 20}, {QVariant(), 700, 0, 20}, {1, 100, 10, 20}, {2, 900, 0, 20}}
            << QStringList{"100,00", "10,00", "90,00", "18,00", "108,00"};
        // Each 0.005 discount becomes 0,01 before it is added, so the discount is 0,02 and the net
        // 19,98; 20 % of that is 3,996, shown as 4,00.
        QTest::newRow("discount sums rounded too")
            << QList<Satir>{{1, 10, 0.005, 20}, {1, 10, 0.005, 20}}
            << QStringList{"20,00", "0,02", "19,98", "4,00", "23,98"};
    }

    void toplamlar()
    {
        QFETCH(QList<Satir>, satirlar);
        QFETCH(QStringList, beklenen);
        data::ClientDataSet ds;
        doldur(ds, satirlar);
        const TSepetToplam t = SepetToplamiHesapla(ds);
        QCOMPARE((QStringList{TutarYazisi(t.ara), TutarYazisi(t.ind), TutarYazisi(t.net), TutarYazisi(t.vergi),
                              TutarYazisi(t.genel)}),
                 beklenen);
        // The calculation is expected to leave the dataset cursor past its last record.
        QVERIFY(ds.Eof());
    }

    // The dataset here is never given fields or created, yet the calculation still yields a zero
    // grand total.
    void kapaliVeri()
    {
        data::ClientDataSet ds;
        const TSepetToplam t = SepetToplamiHesapla(ds);
        QCOMPARE(TutarYazisi(t.genel), QStringLiteral("0,00"));
    }

    void ozet_data()
    {
        QTest::addColumn<QString>("aciklama");
        QTest::addColumn<QString>("sonSatirlar");
        // An empty note still ends the summary with the "Açıklama : " label, with nothing after it
        // and no trailing line break.
        QTest::newRow("empty note") << QString() << QStringLiteral("Açıklama : ");
        // A note's own CRLF is kept inside the last line unchanged.
        QTest::newRow("two-line note") << QStringLiteral("Öğleden önce\r\nlütfen")
                                       << QStringLiteral("Açıklama : Öğleden önce\r\nlütfen");
    }

    void ozet()
    {
        QFETCH(QString, aciklama);
        QFETCH(QString, sonSatirlar);
        // Fields in order: user, cari, delivery, cargo type, amount text, cargo firm, note.
        const QString metin = SiparisOzetiYaz({QStringLiteral("AHMET"), QStringLiteral("Yıldız Oto"),
                                               QStringLiteral("Kargo ile Gönderim"), QStringLiteral("Anlaşmalı Kargo"),
                                               QStringLiteral("1.020,00"), QStringLiteral("Yurtiçi Hızlı Kargo"),
                                               aciklama});
        // Labels are padded so every colon lines up; each line before the note ends in CRLF, and
        // the note line has none.
        QCOMPARE(metin, QStringLiteral("Kullanıcı: AHMET\r\n"
                                       "Cari     : Yıldız Oto\r\n"
                                       "Teslim   : Kargo ile Gönderim\r\n"
                                       "Kargo    : Anlaşmalı Kargo\r\n"
                                       "Tutar    : 1.020,00\r\n"
                                       "Kargo    : Yurtiçi Hızlı Kargo\r\n")
                            + sonSatirlar);
    }
};

QTEST_GUILESS_MAIN(TestSepetToplam)
#include "tst_sepettoplam.moc"
