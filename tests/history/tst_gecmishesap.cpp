// What the history windows compute themselves: the statement's running balance, which document a
// movement opens, the totals over every line, the price preview, the quantity texts and the
// footer's seller note.

#include "history/gecmisbaglam.h"
#include "history/tbakiyedegistir.h"
#include "history/tcariekstresayfasi.h"
#include "history/tfiyatdegistir.h"
#include "history/tsiparisdippaneli.h"

#include "platform/dataset/clientdataset.h"
#include "remote/records/baglantiu.h"
#include "session/sepettoplam.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Builds the four-column statement dataset and appends one posted record per (debit, credit) pair,
// in the given order, so record r holds the r-th pair. An empty list leaves a created but empty
// dataset.
void ekstreDoldur(data::ClientDataSet &ds, const QList<QPair<double, double>> &hareketler)
{
    // Column order matters: the test reads BAKIYE as field 2 and the one-character side letter D
    // as field 3, both by index.
    ds.FieldDefs() = {{QStringLiteral("BORC"), data::FieldType::Double},
                      {QStringLiteral("ALACAK"), data::FieldType::Double},
                      {QStringLiteral("BAKIYE"), data::FieldType::Double},
                      {QStringLiteral("D"), data::FieldType::WideString, 1}};
    ds.CreateDataSet();
    for (const auto &[borc, alacak] : hareketler) {
        ds.Append();
        ds.Fields(0).SetAsFloat(borc);
        ds.Fields(1).SetAsFloat(alacak);
        ds.Fields(2).SetAsFloat(999); // what the server sent is overwritten
        ds.Post();
    }
}

using Hareketler = QList<QPair<double, double>>; // BORC, ALACAK

} // namespace

class TestGecmisHesap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The Turkish default locale makes every expected text below use a comma for decimals and a
    // dot for thousands, as in 1.234,50.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    // Each row lists movements with the balance and side letter expected after each one. The
    // balance is the running sum of debit minus credit: 100, then 100 − 100 = 0, then 0 − 50 =
    // −50, giving B, a blank and A.
    void bakiye_data()
    {
        QTest::addColumn<Hareketler>("hareketler");
        QTest::addColumn<QList<double>>("bakiyeler");
        QTest::addColumn<QStringList>("taraflar");
        QTest::newRow("debit, settled, credit")
            << Hareketler{{100, 0}, {0, 100}, {0, 50}} << QList<double>{100, 0, -50}
            << QStringList{"B", " ", "A"};
        // Expects exactly the double 0.1 + 0.2, so the running balance must be summed without
        // rounding to cents.
        QTest::newRow("no rounding") << Hareketler{{0.1, 0}, {0.2, 0}} << QList<double>{0.1, 0.1 + 0.2}
                                     << QStringList{"B", "B"};
        // With no records the helper has nothing to update, and both collected lists stay empty.
        QTest::newRow("empty") << Hareketler{} << QList<double>{} << QStringList{};
    }
    void bakiye()
    {
        QFETCH(Hareketler, hareketler);
        QFETCH(QList<double>, bakiyeler);
        QFETCH(QStringList, taraflar);
        data::ClientDataSet ds;
        ekstreDoldur(ds, hareketler);
        // Recomputes BAKIYE and D over the whole dataset in record order, replacing the value each
        // record was filled with.
        EkstreBakiyeHesapla(ds);
        QList<double> b;
        QStringList d;
        for (int r = 0; r < ds.RecordCount(); ++r) {
            b << ds.value(r, 2).toDouble();
            d << ds.value(r, 3).toString();
        }
        QCOMPARE(b, bakiyeler);
        QCOMPARE(d, taraflar);
    }

    // The type name is matched whole and case-sensitively. Tediye maps to the same kind as
    // Tahsilat and both invoice names map to Fatura. Lower case, extra words or Devir map to Yok.
    void hareketTuru_data()
    {
        QTest::addColumn<QString>("turadi");
        QTest::addColumn<int>("tur");
        QTest::newRow("Tahsilat") << QStringLiteral("Tahsilat") << int(gecmis::HareketTuru::Tahsilat);
        QTest::newRow("Tediye") << QStringLiteral("Tediye") << int(gecmis::HareketTuru::Tahsilat);
        QTest::newRow("sales invoice") << QStringLiteral("Satış Faturası") << int(gecmis::HareketTuru::Fatura);
        QTest::newRow("return invoice") << QStringLiteral("İade Faturası") << int(gecmis::HareketTuru::Fatura);
        QTest::newRow("other case") << QStringLiteral("tahsilat") << int(gecmis::HareketTuru::Yok);
        QTest::newRow("longer text") << QStringLiteral("Tahsilat Makbuzu") << int(gecmis::HareketTuru::Yok);
        QTest::newRow("lower-case fatura") << QStringLiteral("fatura") << int(gecmis::HareketTuru::Yok);
        QTest::newRow("carried over") << QStringLiteral("Devir") << int(gecmis::HareketTuru::Yok);
    }
    void hareketTuru()
    {
        QFETCH(QString, turadi);
        QFETCH(int, tur);
        QCOMPARE(int(gecmis::HareketTuruBul(turadi)), tur);
    }

    // Every line counts; the grand total keeps two integer digits.
    void hepsininToplami()
    {
        data::ClientDataSet ds;
        ds.FieldDefs() = {{QStringLiteral("TUTAR"), data::FieldType::Double},
                          {QStringLiteral("INDIRIMTUTAR"), data::FieldType::Double}};
        ds.CreateDataSet();
        ds.Append();
        ds.Fields(0).SetAsFloat(5.5);
        ds.Fields(1).SetAsFloat(0);
        ds.Post();
        // Totals every line, here one of 5,50 with no discount. The expected grand total 6,60 is
        // 1.2 times the subtotal, the same factor the price preview shows for 100 → 120,00.
        const TSepetToplam t = SepetToplamiHesapla(ds, ToplamSatirlari::Hepsi);
        QCOMPARE(TutarYazisi(t.ara), QStringLiteral("5,50"));
        // The grand total is padded to two integer digits (6,6 → 06,60), while a larger amount
        // still gets its thousands separator.
        QCOMPARE(GenelToplamYazisi(t.genel), QStringLiteral("06,60"));
        QCOMPARE(GenelToplamYazisi(1234.5), QStringLiteral("1.234,50"));
    }

    // Worked rows: 100 less 15 % is 85,00 net and 85 × 1.2 = 102,00. A price of 5 shows as 05,00
    // and 06,00, because both labels keep two integer digits.
    void fiyatOnizleme_data()
    {
        QTest::addColumn<double>("fiyat");
        QTest::addColumn<double>("iskonto");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("kdvli");
        QTest::newRow("15 %") << 100.0 << 15.0 << QStringLiteral("85,00") << QStringLiteral("102,00");
        QTest::newRow("no discount") << 100.0 << 0.0 << QStringLiteral("100,00") << QStringLiteral("120,00");
        QTest::newRow("two integer digits") << 5.0 << 0.0 << QStringLiteral("05,00") << QStringLiteral("06,00");
    }
    void fiyatOnizleme()
    {
        QFETCH(double, fiyat);
        QFETCH(double, iskonto);
        QFETCH(QString, net);
        QFETCH(QString, kdvli);
        Tfiyatdegistir d;
        d.Doldur(fiyat, iskonto);
        // The design texts until the first key.
        QCOMPARE(d.LBLNET->text(), QStringLiteral("Net Fiyat:"));
        // End in the discount box is the first key event; only after it do the net and tax labels
        // hold the values computed from Doldur.
        QTest::keyClick(d._iskonto, Qt::Key_End);
        QCOMPARE(d.LBLNET->text(), net);
        QCOMPARE(d.LABELKDV->text(), kdvli);
        // The discount box accepts at most 100.
        QCOMPARE(d._iskonto->maximum(), 100.0);
    }

    void miktarYazisi()
    {
        // Quantities show only the decimals they need, with a comma, and no thousands separator:
        // 1250 stays 1250.
        QCOMPARE(Tbakiyedegistir::MiktarYazisi(2.5), QStringLiteral("2,5"));
        QCOMPARE(Tbakiyedegistir::MiktarYazisi(10), QStringLiteral("10"));
        QCOMPARE(Tbakiyedegistir::MiktarYazisi(1250), QStringLiteral("1250"));
    }

    // The new balance is a whole number from 1 to 1000; Enter accepts like "Değiştir".
    void yeniBakiye()
    {
        Tbakiyedegistir d;
        QCOMPARE(d.adet->value(), 1);
        QCOMPARE(d.adet->minimum(), 1);
        QCOMPARE(d.adet->maximum(), 1000);
        // The dialog is shown before the key press so the Return key is delivered to a visible
        // window.
        d.show();
        d.adet->setValue(7);
        QTest::keyClick(d.adet, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // The seller note is added under a dashed line and a Satıcı Notu: heading only when it has
    // non-blank text, and then as given, with its spaces kept. A null or all-blank note leaves
    // only our message.
    void saticiNotu_data()
    {
        QTest::addColumn<QString>("not_");
        QTest::addColumn<QString>("bizim");
        QTest::newRow("none") << QString() << QStringLiteral("Hazırlanıyor.\nYarın sevk.");
        QTest::newRow("only blanks") << QStringLiteral("   ") << QStringLiteral("Hazırlanıyor.\nYarın sevk.");
        QTest::newRow("a note") << QStringLiteral(" Sabah gelsin ")
                                << QStringLiteral("Hazırlanıyor.\nYarın sevk.\n----------------------\n"
                                                  "Satıcı Notu:\n Sabah gelsin ");
    }
    void saticiNotu()
    {
        QFETCH(QString, not_);
        QFETCH(QString, bizim);
        TSiparisDipPaneli p;
        TSiparisDipAyrinti a;
        a.Durumu = QStringLiteral("Onaylandı");
        a.SizinMesaj = QStringLiteral("Öğleden önce\r\nlütfen");
        a.BizimMesaj = QStringLiteral("Hazırlanıyor.\r\nYarın sevk.");
        a.SaticiNotu = not_;
        // Both messages arrive with CRLF breaks and are shown with plain newlines. The second
        // argument decides whether the seller note is added.
        p.DipYaz(a, true);
        QCOMPARE(p._sipdurun->text(), QStringLiteral("Onaylandı"));
        QCOMPARE(p._sizin->toPlainText(), QStringLiteral("Öğleden önce\nlütfen"));
        QCOMPARE(p._bizim->toPlainText(), bizim);
        // The balances show no seller note.
        p.DipYaz(a, false);
        // Calling DipYaz again replaces the earlier text rather than appending to it.
        QCOMPARE(p._bizim->toPlainText(), QStringLiteral("Hazırlanıyor.\nYarın sevk."));
    }
};

QTEST_MAIN(TestGecmisHesap)
#include "tst_gecmishesap.moc"
