// The soak's database check: a cart and an order made by the server's own code pass; each kind
// of damage (a lost order, a line missing or added, an order twice, a line ordered and left in
// the cart, lines without their order, a mark that changed, a cart line that vanished) is found.

#include "support/veriinsasi.h"

#include "core/sepet.h"
#include "tools/soak/denetim.h"
#include "tools/soak/hazirlik.h"

#include <QtTest>

using testsupport::GeciciVeritabani;
using testsupport::VeriInsasi;

// Each test function starts from a fresh database built in init and dropped in cleanup, so the
// damage done by one data row never reaches the next.
class TstDenetim : public QObject {
    Q_OBJECT

    std::unique_ptr<GeciciVeritabani> db;
    soak::Beklenenler beklenen;
    // Cart line numbers read back in init: l1 is the A-1 line ordered in SOAK T 1-1, l2 is the
    // unmarked B-2 line left in the cart, and l3 is the A-1 line added after the order.
    int l1 = 0, l2 = 0, l3 = 0;

    // The same cases run a second time on PostgreSQL (KOLVEX_TEST_STORE=postgres).
    bool postgres() const { return qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres"); }

private Q_SLOTS:
    void initTestCase()
    {
        // Only the PostgreSQL run skips when no cluster is configured; the SQLite run always goes
        // ahead.
        if (postgres() && GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
    }
    void init()
    {
        db = std::make_unique<GeciciVeritabani>(postgres());
        VeriInsasi v(db->store());
        const VeriInsasi::Teslimat t = v.teslimat();
        // stokNo creates both parts with the default price of 100.
        const int a = v.stokNo(QStringLiteral("A-1")), b = v.stokNo(QStringLiteral("B-2"));
        // Another account's order and cart stay out of the check.
        const auto baska = v.musteri(QStringLiteral("BAŞKA OTO"), {{QStringLiteral("A-1"), 1}});
        QVERIFY(server::sepet::siparisKaydet(db->store(), baska.oturum, baska.carino, t.teslim, t.kargoTuru,
                                             QStringLiteral("SOAK X 1-1"), t.firma));

        // Creates three soak users with prefix T; the third is a representative, and only the
        // first one's account is used below.
        const std::vector<soak::SoakKullanicisi> k = soak::kullanicilariHazirla(db->store(), QStringLiteral("T"), 3);
        QCOMPARE(k.size(), size_t(3));
        QVERIFY(k[2].temsilci);
        const TSonucBilgisi oturum = v.oturum(k[0].bilgisayarId);
        QCOMPARE(oturum.CARINO, k[0].carino);
        const server::Iskontolar sifir{};
        // Each add returns 1; A-1 with quantity 2 and B-2 with quantity 1 become separate cart
        // lines.
        QCOMPARE(server::sepet::ekle(db->store(), oturum, k[0].carino, a, 2, 0, sifir, 0), 1);
        QCOMPARE(server::sepet::ekle(db->store(), oturum, k[0].carino, b, 1, 0, sifir, 0), 1);
        l1 = v.sql(QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND stokno = ?"), {k[0].carino, a}).toInt();
        l2 = v.sql(QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND stokno = ?"), {k[0].carino, b}).toInt();
        QCOMPARE(server::sepet::ekle(db->store(), oturum, k[0].carino, b, 3, 0, sifir, 0), 1); // adds to l2
        // Unmarking l2 keeps it out of the order placed next, so only l1 (A-1, quantity 2) is
        // ordered.
        server::sepet::secimGuncelle(db->store(), l2, 0);
        QVERIFY(server::sepet::siparisKaydet(db->store(), oturum, k[0].carino, t.teslim, t.kargoTuru,
                                             QStringLiteral("SOAK T 1-1"), t.firma));
        // l1 left the cart with the order, so this A-1 add makes a new line, l3.
        QCOMPARE(server::sepet::ekle(db->store(), oturum, k[0].carino, a, 5, 0, sifir, 0), 1);
        l3 = v.sql(QStringLiteral("SELECT sirano FROM sepet WHERE carino = ? AND stokno = ?"), {k[0].carino, a}).toInt();

        beklenen = {};
        beklenen.carikodOnEki = soak::carikodOnEki(QStringLiteral("T"));
        // The placed order is expected as acknowledged with its one line; B-2 reached 4 on l2 from
        // the adds of 1 and 3.
        beklenen.siparisler.push_back({QStringLiteral("SOAK T 1-1"), k[0].carino, {{l1, a, 2}}, true});
        // Unanswered and never placed: not a fault.
        beklenen.siparisler.push_back({QStringLiteral("SOAK T 1-2"), k[0].carino, {{l2, b, 4}}, false});
        // l2 must stay unmarked, and l3, the fresh line, must stay marked.
        beklenen.isaretler = {{l2, 0}, {l3, 1}};
    }
    void cleanup() { db.reset(); }

    void saglamVeritabaniGecer()
    {
        const soak::DenetimSonucu r = soak::denetle(db->store(), beklenen);
        QVERIFY2(r.tamam(), qPrintable(r.ayrintilar.join(u'\n')));
        // Expects one acknowledged order found whole, and one unanswered order that is counted but
        // not found.
        QCOMPARE(r.onaylanan, 1);
        QCOMPARE(r.butun, 1);
        QCOMPARE(r.belirsiz, 1);
        QCOMPARE(r.belirsizBulunan, 0);
    }

    void bozuklukBulunur_data()
    {
        // Each row holds SQL run in order and the name of the counter that must rise;
        // bozuklukBulunur replaces %L1, %L2 and %L3 with l1, l2 and l3.
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("alan");
        const QString siparis = QStringLiteral("(SELECT idno FROM siparisler WHERE aciklama = 'SOAK T 1-1')");
        // The lines go first, then the order, leaving no order under the acknowledged note.
        QTest::newRow("order lost") << QStringList{QStringLiteral("DELETE FROM siparis_satirlari WHERE idno = ") + siparis,
                                                   QStringLiteral("DELETE FROM siparisler WHERE aciklama = 'SOAK T 1-1'")}
                                    << "kayip";
        // Removing l1's line leaves the order with no lines, so its content no longer matches: 0
        // lines against 1 expected.
        QTest::newRow("line missing") << QStringList{QStringLiteral("DELETE FROM siparis_satirlari WHERE sepetsirano = %L1")}
                                      << "bozuk";
        // Copies l1's line as l3 with quantity 5, giving the order two lines instead of one.
        QTest::newRow("line added") << QStringList{QStringLiteral(
                                           "INSERT INTO siparis_satirlari (idno, sepetsirano, stokno, miktar, kalan, kdv,"
                                           " fiyat, ilkfiyat) SELECT idno, %L3, stokno, 5, 5, kdv, fiyat, ilkfiyat"
                                           " FROM siparis_satirlari WHERE sepetsirano = %L1")}
                                    << "bozuk";
        QTest::newRow("quantity changed")
            << QStringList{QStringLiteral("UPDATE siparis_satirlari SET miktar = 3 WHERE sepetsirano = %L1")} << "bozuk";
        // A copy of the order header gets a copy of l1's line under the newest idno, so the note
        // is found twice.
        QTest::newRow("order twice")
            << QStringList{QStringLiteral("INSERT INTO siparisler (carino, tarih, aciklama) SELECT carino, tarih, aciklama"
                                          " FROM siparisler WHERE aciklama = 'SOAK T 1-1'"),
                           QStringLiteral("INSERT INTO siparis_satirlari (idno, sepetsirano, stokno, miktar, kalan, kdv,"
                                          " fiyat, ilkfiyat) SELECT (SELECT MAX(idno) FROM siparisler), sepetsirano, stokno,"
                                          " miktar, kalan, kdv, fiyat, ilkfiyat FROM siparis_satirlari WHERE sepetsirano = %L1")}
            << "cift";
        // Two header-only orders carry the unanswered note, which is then found twice.
        QTest::newRow("unanswered order twice")
            << QStringList{QStringLiteral("INSERT INTO siparisler (carino, tarih, aciklama) SELECT carino, tarih, 'SOAK T 1-2'"
                                          " FROM siparisler WHERE aciklama = 'SOAK T 1-1'"),
                           QStringLiteral("INSERT INTO siparisler (carino, tarih, aciklama) SELECT carino, tarih, 'SOAK T 1-2'"
                                          " FROM siparisler WHERE aciklama = 'SOAK T 1-1'")}
            << "cift";
        // Puts a cart row numbered l1, copied from l3 and marked, back into the cart while l1 is
        // still in the order.
        QTest::newRow("ordered and left in the cart")
            << QStringList{QStringLiteral("INSERT INTO sepet (sirano, carino, stokno, miktar, kdv, fiyat, sec, tarih)"
                                          " SELECT %L1, carino, stokno, miktar, kdv, fiyat, 1, tarih FROM sepet WHERE sirano = %L3")}
            << "cift";
        // The foreign key is switched off for the damage (SQLite: per connection; PostgreSQL: the
        // constraint itself).
        if (postgres())
            QTest::newRow("lines without their order")
                << QStringList{QStringLiteral("ALTER TABLE siparis_satirlari DROP CONSTRAINT siparis_satirlari_idno_fkey"),
                               QStringLiteral("DELETE FROM siparisler WHERE aciklama = 'SOAK T 1-1'")}
                << "yetim";
        else
            QTest::newRow("lines without their order")
                << QStringList{QStringLiteral("PRAGMA foreign_keys=OFF"),
                               QStringLiteral("DELETE FROM siparisler WHERE aciklama = 'SOAK T 1-1'"),
                               QStringLiteral("PRAGMA foreign_keys=ON")}
                << "yetim";
        // The order keeps its header while all its lines are gone.
        QTest::newRow("order without lines")
            << QStringList{QStringLiteral("DELETE FROM siparis_satirlari WHERE idno = ") + siparis} << "yetim";
        // l2 was expected to stay unmarked.
        QTest::newRow("mark changed") << QStringList{QStringLiteral("UPDATE sepet SET sec = 1 WHERE sirano = %L2")} << "isaret";
        // l3 leaves the cart without entering any order.
        QTest::newRow("cart line vanished") << QStringList{QStringLiteral("DELETE FROM sepet WHERE sirano = %L3")} << "isaret";
    }
    void bozuklukBulunur()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, alan);
        QSqlDatabase d = db->store().db();
        for (QString s : sql) {
            s.replace(QStringLiteral("%L1"), QString::number(l1))
                .replace(QStringLiteral("%L2"), QString::number(l2))
                .replace(QStringLiteral("%L3"), QString::number(l3));
            server::run(d, s);
        }
        const soak::DenetimSonucu r = soak::denetle(db->store(), beklenen);
        QVERIFY(!r.tamam());
        QVERIFY(!r.ayrintilar.isEmpty());
        // alanlar.at throws for a name missing from this map, so each data row must name one of
        // these five counters.
        const std::map<QString, int> alanlar{{QStringLiteral("kayip"), r.kayip}, {QStringLiteral("bozuk"), r.bozuk},
                                             {QStringLiteral("cift"), r.cift},   {QStringLiteral("yetim"), r.yetim},
                                             {QStringLiteral("isaret"), r.isaretHatasi}};
        QVERIFY2(alanlar.at(alan) > 0, qPrintable(r.ayrintilar.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TstDenetim)
#include "tst_denetim.moc"
