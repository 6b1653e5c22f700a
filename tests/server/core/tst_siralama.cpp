// The order of a stock search on the demo catalogue: exact codes, then names that start with
// the words, then names that hold them, then the rest; in stock first within each; and the row
// limit keeps the best rows.

#include "support/veriinsasi.h"

#include "core/demodata.h"
#include "core/tservermethods1.h"
#include "core/turkish.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <set>
#include <tuple>

using namespace server;
using testsupport::GeciciVeritabani;

namespace {

// How a row should rank for a search text, worked out from its own columns.
int derece(const ResultTable &t, int r, const QString &metin)
{
    const QString tam = sikistir(metin);
    for (const char *kolon : {"BARKOD", "OEMNO", "OEM1", "OEM2", "OEM3", "OEM4", "URETICIKODU", "BARKOD_BARKODNO"})
        if (!tam.isEmpty() && sikistir(t.value(r, QString::fromLatin1(kolon)).toString()) == tam)
            return 1;
    const QStringList sozcukler = aramaKelimeleri(metin);
    const QString ad = katla(t.value(r, QStringLiteral("ADI")).toString().simplified());
    if (ad.startsWith(sozcukler.join(u' ')))
        return 2;
    if (std::all_of(sozcukler.begin(), sozcukler.end(), [&](const QString &w) { return ad.contains(w); }))
        return 3;
    return 4;
}

using Anahtar = std::tuple<int, int>; // rank, 1 when not in stock

Anahtar anahtar(const ResultTable &t, int r, const QString &metin)
{
    return {derece(t, r, metin), t.value(r, QStringLiteral("DURUM")).toInt() == 1 ? 0 : 1};
}

enum Bicim { Oldugu, Sikisik, Kucuk };

} // namespace

class TestSiralama : public QObject {
    Q_OBJECT

    std::unique_ptr<GeciciVeritabani> db;
    std::unique_ptr<TServerMethods1> m;
    TSonucBilgisi musteri;

    bool postgres() const { return qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres"); }

    ResultTable ara(const QString &metin, int sinir)
    {
        db->store().setSetting(QStringLiteral("arama_siniri"), QString::number(sinir));
        return m->StokAraGetir(metin, musteri);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (postgres() && GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
        db = std::make_unique<GeciciVeritabani>(postgres());
        DemoSecenekleri s;
        s.resimler = false;
        demoVerisiYukle(db->store(), s);
        m = std::make_unique<TServerMethods1>(db->store());
        musteri = m->BuyukGetir(QStringLiteral("DEMO-MUSTERI"));
        QVERIFY(musteri.Varmi);
    }
    void cleanupTestCase()
    {
        m.reset();
        db.reset();
    }

    void sira_data()
    {
        // metin: the search text, or empty to take it from the part sorgu gives (stokno, text)
        // in bicim; ilkDerece: the rank of the first row; sinirDolar: the demo has more matches
        // than the 500 rows.
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("sorgu");
        QTest::addColumn<int>("bicim");
        QTest::addColumn<int>("ilkDerece");
        QTest::addColumn<bool>("sinirDolar");
        // Three kinds of brake parts by name, and a brand "EGE FREN" on every kind.
        QTest::newRow("word of names and of a brand") << QStringLiteral("fren") << QString() << 0 << 2 << true;
        // Filters hold the word inside the name ("YAĞ FİLTRESİ"); the brand "TRAKYA FİLTRE".
        QTest::newRow("word inside names") << QStringLiteral("filtre") << QString() << 0 << 3 << true;
        QTest::newRow("name starts with the words") << QStringLiteral("fren diski ön") << QString() << 0 << 2 << false;
        QTest::newRow("name holds the words") << QStringLiteral("ön fren") << QString() << 0 << 3 << false;
        QTest::newRow("turkish letters folded") << QStringLiteral("YAG FILTRESI") << QString() << 0 << 2 << false;
        QTest::newRow("two words, other order") << QStringLiteral("DISKI FREN") << QString() << 0 << 3 << false;
        // A one-word brand is a whole part of the search key, yet no code.
        QTest::newRow("brand only") << QStringLiteral("koltek") << QString() << 0 << 4 << false;
        QTest::newRow("two-word brand") << QStringLiteral("marmara oto") << QString() << 0 << 4 << false;
        const QString ilk = QStringLiteral("SELECT stokno, %1 FROM stoklar WHERE %2 ORDER BY stokno LIMIT 1");
        QTest::newRow("barcode") << QString() << ilk.arg(QStringLiteral("barkodno"), QStringLiteral("1=1")) << int(Oldugu)
                                 << 1 << false;
        QTest::newRow("stock code without separator")
            << QString() << ilk.arg(QStringLiteral("kod"), QStringLiteral("kod LIKE 'FB-%'")) << int(Sikisik) << 1 << false;
        QTest::newRow("oem with blanks") << QString() << ilk.arg(QStringLiteral("oem1"), QStringLiteral("oem1 LIKE '% % %'"))
                                         << int(Oldugu) << 1 << false;
        QTest::newRow("oem with dots, compact")
            << QString() << ilk.arg(QStringLiteral("oem1"), QStringLiteral("oem1 LIKE '%.%.%'")) << int(Sikisik) << 1 << false;
        QTest::newRow("second oem number") << QString() << ilk.arg(QStringLiteral("oem2"), QStringLiteral("oem2 <> ''"))
                                           << int(Oldugu) << 1 << false;
        QTest::newRow("producer code, turkish letter in lower case")
            << QString() << ilk.arg(QStringLiteral("ureticikodu"), QStringLiteral("ureticikodu LIKE 'Ç%'")) << int(Kucuk)
            << 1 << false;
    }
    void sira()
    {
        QFETCH(QString, metin);
        QFETCH(QString, sorgu);
        QFETCH(int, bicim);
        QFETCH(int, ilkDerece);
        QFETCH(bool, sinirDolar);
        int parca = 0;
        if (metin.isEmpty()) {
            QSqlDatabase d = db->store().db();
            QSqlQuery q = run(d, sorgu);
            QVERIFY(q.next());
            parca = q.value(0).toInt();
            metin = q.value(1).toString();
            if (bicim == Sikisik)
                metin.remove(QRegularExpression(QStringLiteral("[ .\\-/]")));
            else if (bicim == Kucuk)
                metin = turkceKucuk(metin);
        }
        constexpr int kSinir = 500;
        const ResultTable t = ara(metin, kSinir);
        const ResultTable hepsi = ara(metin, 1000000);
        QVERIFY(t.rowCount() > 0);
        QCOMPARE(hepsi.rowCount() > kSinir, sinirDolar);
        QCOMPARE(t.rowCount(), std::min(kSinir, hepsi.rowCount()));
        QCOMPARE(derece(t, 0, metin), ilkDerece);
        if (parca)
            QCOMPARE(t.value(0, QStringLiteral("STOK_STOKNO")).toInt(), parca);

        // Rank, then in stock first, then by code.
        std::set<int> gelen;
        for (int r = 0; r < t.rowCount(); ++r) {
            gelen.insert(t.value(r, QStringLiteral("STOK_STOKNO")).toInt());
            if (r == 0)
                continue;
            const Anahtar once = anahtar(t, r - 1, metin), bu = anahtar(t, r, metin);
            QVERIFY2(once <= bu, qPrintable(QStringLiteral("row %1 (%2) before row %3 (%4)")
                                                .arg(r - 1)
                                                .arg(t.value(r - 1, QStringLiteral("ADI")).toString())
                                                .arg(r)
                                                .arg(t.value(r, QStringLiteral("ADI")).toString())));
            // SQLite compares codes as bytes; PostgreSQL by the database's collation.
            if (once == bu && !postgres())
                QVERIFY(t.value(r - 1, QStringLiteral("BARKOD")).toString() < t.value(r, QStringLiteral("BARKOD")).toString());
        }
        // The limit keeps the best: every match ranked above the last row shown is shown.
        const Anahtar son = anahtar(t, t.rowCount() - 1, metin);
        int dahaIyi = 0;
        for (int r = 0; r < hepsi.rowCount(); ++r) {
            if (anahtar(hepsi, r, metin) < son) {
                ++dahaIyi;
                QVERIFY(gelen.count(hepsi.value(r, QStringLiteral("STOK_STOKNO")).toInt()));
            }
        }
        if (sinirDolar) {
            // The demo's searches this is about: no part matching by name falls out for a brand.
            QCOMPARE(std::get<0>(son), 4);
            QVERIFY(dahaIyi > 0);
        }
    }

    // A small catalogue where every rank is present: the order is spelled out.
    void kucukKatalog_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<int>("sinir");
        QTest::addColumn<QStringList>("kodlar");
        // A code that is also a word of names; a brand equal to the text stays last.
        const QStringList hepsi{QStringLiteral("ROTIL"), QStringLiteral("RT-101"), QStringLiteral("RT-100"),
                                QStringLiteral("XX-1"), QStringLiteral("ZR-1")};
        QTest::newRow("every rank") << QStringLiteral("rotil") << 500 << hepsi;
        QTest::newRow("limit keeps the best") << QStringLiteral("ROTİL") << 2 << hepsi.mid(0, 2);
        // An exact code out of stock still comes first.
        QTest::newRow("exact code out of stock") << QStringLiteral("rt 100") << 500
                                                 << QStringList{QStringLiteral("RT-100"), QStringLiteral("RT-1001")};
        QTest::newRow("two words, name order") << QStringLiteral("rotil sol") << 500
                                               << QStringList{QStringLiteral("RT-100"), QStringLiteral("XX-1")};
        // Found first in the code, the letter is looked for in the name itself.
        QTest::newRow("letter in codes and names")
            << QStringLiteral("r") << 500
            << QStringList{QStringLiteral("RT-1001"), QStringLiteral("RT-101"), QStringLiteral("RT-100"),
                           QStringLiteral("ROTIL"), QStringLiteral("XX-1"), QStringLiteral("ZR-1")};
    }
    void kucukKatalog()
    {
        QFETCH(QString, metin);
        QFETCH(int, sinir);
        GeciciVeritabani kucuk(postgres());
        testsupport::VeriInsasi v(kucuk.store());
        using testsupport::StokTanimi;
        StokTanimi yok{QStringLiteral("RT-100"), QStringLiteral("ROTİL SOL"), QStringLiteral("KOLTEK"), 100};
        yok.kalan = 0;
        v.stok(yok);
        v.stok({QStringLiteral("RT-101"), QStringLiteral("ROTİL SAĞ")});
        v.stok({QStringLiteral("RT-1001"), QStringLiteral("ROT BAŞI"), QStringLiteral("KOLTEK"), 100, 0, 20, 10, 0, 1,
                QStringLiteral("RT 100 1")});
        v.stok({QStringLiteral("XX-1"), QStringLiteral("SOL ROT BAŞI ROTİLLİ")});
        v.stok({QStringLiteral("ZR-1"), QStringLiteral("Z ROT"), QStringLiteral("ROTİL")});
        v.stok({QStringLiteral("ROTIL"), QStringLiteral("BAĞLANTI PARÇASI")});
        const auto mu = v.musteri(QStringLiteral("ACME"));
        kucuk.store().setSetting(QStringLiteral("arama_siniri"), QString::number(sinir));
        TServerMethods1 yontem(kucuk.store());
        QTEST(testsupport::sutun(yontem.StokAraGetir(metin, mu.oturum), "BARKOD"), "kodlar");
    }
};

QTEST_MAIN(TestSiralama)
#include "tst_siralama.moc"
