/*
 * Checks, with fixed inputs and expected outputs, the server's standalone helpers for Turkish
 * text, money and price arithmetic, invoice totals, database locations and filling a ResultTable
 * from query rows. Each data-driven check pairs a _data slot with the slot that fetches its
 * columns. Only sorguTablosu needs a database, which it creates for itself.
 */
#include "support/veriinsasi.h"

#include "core/pricing.h"
#include "core/store.h"
#include "core/turkish.h"

#include <QtTest>

#include <algorithm>

using namespace server;

class TestHesap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void yuvarlama_data()
    {
        QTest::addColumn<double>("deger");
        QTest::addColumn<double>("beklenen");
        // Halves round away from zero, including 1.005 and 2.675, whose nearest doubles lie just
        // below the half, and -0.125.
        QTest::newRow("0.125") << 0.125 << 0.13;
        QTest::newRow("1.005") << 1.005 << 1.01;
        QTest::newRow("2.675") << 2.675 << 2.68;
        QTest::newRow("-0.125") << -0.125 << -0.13;
        QTest::newRow("1234.5649") << 1234.5649 << 1234.56;
        QTest::newRow("tiny") << 0.00001 << 0.0;
    }
    void yuvarlama()
    {
        QFETCH(double, deger);
        QFETCH(double, beklenen);
        QCOMPARE(yuvarla2(deger), beklenen);
    }

    void katlama_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("katli");
        QTest::addColumn<QString>("sikisik");
        // katla maps Turkish letters to plain uppercase and keeps spaces and punctuation; sikistir
        // does the same and also drops spaces, hyphens and dots.
        QTest::newRow("turkish lower") << QStringLiteral("çekiş balatası") << QStringLiteral("CEKIS BALATASI")
                                       << QStringLiteral("CEKISBALATASI");
        QTest::newRow("dotted capital") << QStringLiteral("İĞNE ŞÖÜ") << QStringLiteral("IGNE SOU") << QStringLiteral("IGNESOU");
        // OEM numbers pass through katla unchanged, so their separators disappear only in the
        // compact form.
        QTest::newRow("oem separators") << QStringLiteral("77 01-208.265") << QStringLiteral("77 01-208.265")
                                        << QStringLiteral("7701208265");
    }
    void katlama()
    {
        QFETCH(QString, metin);
        QFETCH(QString, katli);
        QFETCH(QString, sikisik);
        QCOMPARE(katla(metin), katli);
        QCOMPARE(sikistir(metin), sikisik);
    }

    void buyukHarf()
    {
        // i becomes İ and ı becomes I.
        QCOMPARE(turkceBuyuk(QStringLiteral("Şimşek ıhlamur çiçek")), QStringLiteral("ŞİMŞEK IHLAMUR ÇİÇEK"));
        // No combining dot after i: "ROTİL" is "rotil", not "roti\u0307l".
        QCOMPARE(turkceKucuk(QStringLiteral("ROTİL FREN BALATASI Çİ")), QStringLiteral("rotil fren balatası çi"));
    }

    // Names sorted by their keys come in the order of the Turkish alphabet, whatever the case.
    void siralama()
    {
        // Expected order: C before Ç, G before Ğ, O before Ö, S before Ş, U before Ü, and dotless
        // ı/I before dotted İ/i, whatever the case.
        const QStringList beklenen = {
            QStringLiteral("AKSOY"), QStringLiteral("CZ OTO"),  QStringLiteral("Çağlar"), QStringLiteral("ÇELİK"),
            QStringLiteral("DEMİR"), QStringLiteral("GÜNEŞ"),   QStringLiteral("ĞA"),     QStringLiteral("ılgaz"),
            QStringLiteral("IŞIK"),  QStringLiteral("İNCE"),    QStringLiteral("izmir"),  QStringLiteral("OZAN"),
            QStringLiteral("ÖZTÜRK"), QStringLiteral("SÜRAT"), QStringLiteral("ŞAHİN"),  QStringLiteral("ŞİMŞEK"),
            QStringLiteral("UZUN"),  QStringLiteral("ÜNAL"),    QStringLiteral("ZEKİ"),
        };
        QStringList karisik = beklenen;
        // Reversing first means the sort has to move every name; no two names are expected to
        // share a key.
        std::reverse(karisik.begin(), karisik.end());
        std::stable_sort(karisik.begin(), karisik.end(), [](const QString &a, const QString &b) {
            return siralamaAnahtari(a) < siralamaAnahtari(b);
        });
        QCOMPARE(karisik, beklenen);
    }

    void para_data()
    {
        QTest::addColumn<double>("deger");
        QTest::addColumn<QString>("yazi");
        // A dot groups thousands and a comma separates two decimals; 1234567.891 rounds to ,89.
        QTest::newRow("thousands") << 1500.0 << QStringLiteral("1.500,00");
        QTest::newRow("millions") << 1234567.891 << QStringLiteral("1.234.567,89");
        QTest::newRow("small") << 0.5 << QStringLiteral("0,50");
        QTest::newRow("negative") << -250.0 << QStringLiteral("-250,00");
        // -0.001 rounds to zero and prints without a minus sign.
        QTest::newRow("negative zero") << -0.001 << QStringLiteral("0,00");
    }
    void para()
    {
        QFETCH(double, deger);
        QFETCH(QString, yazi);
        QCOMPARE(paraYazi(deger), yazi);
    }

    void fiyat()
    {
        // Chained discounts on the list price; a campaign price replaces them.
        const StokFiyati f = fiyatHesapla(200, 0, true, {10, 5, 0, 0}, 20);
        // 200 less 10 percent is 180, less 5 percent of that is 171; with 20 percent VAT 205.2.
        // yazi joins the discounts that are not zero.
        QCOMPARE(f.fiyat, 200.0);
        QCOMPARE(f.net, 171.0);
        QCOMPARE(f.kdvDahil, 205.2);
        QCOMPARE(f.yazi, QStringLiteral("10+5"));
        QCOMPARE(f.k, 0);
        const StokFiyati k = fiyatHesapla(200, 150, true, {10, 5, 0, 0}, 20);
        // A campaign price of 150 sets k to 1, replaces price and net, and yazi shows its cut from
        // 200 as %25.
        QCOMPARE(k.k, 1);
        QCOMPARE(k.fiyat, 150.0);
        QCOMPARE(k.net, 150.0);
        QCOMPARE(k.yazi, QStringLiteral("%25"));
        // With the third argument false and no discounts, the campaign price is ignored and yazi
        // is "0".
        const StokFiyati yok = fiyatHesapla(200, 150, false, {}, 20);
        QCOMPARE(yok.k, 0);
        QCOMPARE(yok.fiyat, 200.0);
        QCOMPARE(yok.yazi, QStringLiteral("0"));
    }

    void fatura()
    {
        // 3 at 10.0 with 10 percent off is 27 at 20 percent VAT; 1 at 99.99 at 10 percent VAT,
        // whose sixth value 5 raises its base to 104.99. So the base is 27 + 104.99 = 131.99,
        // while toplam 129.99 is 30 + 99.99.
        const FaturaToplami t = faturaToplami({{3, 10.0, 10, 0, 20, 0}, {1, 99.99, 0, 0, 10, 5}});
        QCOMPARE(t.toplam, 129.99);
        QCOMPARE(t.toplamIndirim, 3.0);
        QCOMPARE(t.matrah, 131.99);
        QCOMPARE(t.kdvTutar, 15.9); // 27*0.2 = 5.40 + 104.99*0.1 = 10.50
        QCOMPARE(t.kdvDahil, 147.89);
    }

    void konum_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("veritabani");
        QTest::addColumn<QString>("dosya");
        // A bare path or a "sqlite:" prefix gives a file target; a URL or keyword list gives a
        // PostgreSQL host and database, with quotes around a keyword value removed.
        QTest::newRow("file") << QStringLiteral("/var/lib/k.db") << false << QString() << QString() << QStringLiteral("/var/lib/k.db");
        QTest::newRow("sqlite prefix") << QStringLiteral("sqlite:k.db") << false << QString() << QString() << QStringLiteral("k.db");
        QTest::newRow("url") << QStringLiteral("postgresql://u:p@db.local:5433/kolvex?sslmode=disable") << true
                             << QStringLiteral("db.local") << QStringLiteral("kolvex") << QString();
        QTest::newRow("keywords") << QStringLiteral("host=/tmp dbname='my db' user=k") << true << QStringLiteral("/tmp")
                                  << QStringLiteral("my db") << QString();
    }
    void konum()
    {
        QFETCH(QString, metin);
        QFETCH(bool, postgres);
        QFETCH(QString, host);
        QFETCH(QString, veritabani);
        QFETCH(QString, dosya);
        const DatabaseTarget s = parseLocation(metin);
        QCOMPARE(s.postgres, postgres);
        QCOMPARE(s.host, host);
        QCOMPARE(s.database, veritabani);
        QCOMPARE(s.path, dosya);
    }
    void konumHatalari()
    {
        // Blank text and an unclosed quote both throw StoreError.
        QVERIFY_THROWS_EXCEPTION(StoreError, parseLocation(QStringLiteral("  ")));
        QVERIFY_THROWS_EXCEPTION(StoreError, parseLocation(QStringLiteral("host='unterminated")));
    }

    // Query rows into a table: column by column in the columns' kinds, or row by row.
    void sorguTablosu()
    {
        testsupport::GeciciVeritabani db;
        QSqlDatabase d = db.store().db();
        run(d, QStringLiteral("CREATE TABLE deneme (a INTEGER, b TEXT, c TEXT)"));
        // Columns b and c hold text, so the checks show conversion to the kinds in kolonlar: '2.5'
        // to 2.5 and both date texts to dates, with the time dropped.
        run(d, QStringLiteral("INSERT INTO deneme VALUES (1, '2.5', '2024-05-01T10:30:00'), (2, NULL, '2024-05-02')"));
        // D, with size 10, has no query column to fill it.
        const ResultTable kolonlar({{QStringLiteral("A"), ColumnKind::Int32},
                                    {QStringLiteral("B"), ColumnKind::Double},
                                    {QStringLiteral("C"), ColumnKind::Date},
                                    {QStringLiteral("D"), ColumnKind::WideString, 10}});
        const QString sql = QStringLiteral("SELECT a, b, c FROM deneme WHERE a > ? ORDER BY a");

        const ResultTable t = server::sorguTablosu(d, kolonlar, sql, {0});
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.at(0, 0), QVariant(1));
        QCOMPARE(t.at(0, 1), QVariant(2.5));
        QCOMPARE(t.at(0, 2), QVariant(QDate(2024, 5, 1)));
        QCOMPARE(t.at(1, 2), QVariant(QDate(2024, 5, 2)));
        // Nulls stay null, and columns beyond the query's are left null.
        QVERIFY(t.at(1, 1).isNull());
        QVERIFY(t.at(0, 3).isNull());
        // The parameter binds to the placeholder; a > 9 matches no row.
        QCOMPARE(server::sorguTablosu(d, kolonlar, sql, {9}).rowCount(), 0);

        // With a row function the table keeps the query's rows, but columns are filled only by the
        // function, as the null A shows.
        const ResultTable f = server::sorguTablosu(d, kolonlar, sql, {0}, [](ResultTable &x, int r, const QSqlQuery &q) {
            x.set(r, QStringLiteral("D"), QStringLiteral("satır %1").arg(q.value(0).toInt()));
        });
        QCOMPARE(f.rowCount(), 2);
        QCOMPARE(f.at(1, 3), QVariant(QStringLiteral("satır 2")));
        QVERIFY(f.at(1, 0).isNull()); // only what the row function sets
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, which is all these checks need.
QTEST_GUILESS_MAIN(TestHesap)
#include "tst_hesap.moc"
