/*
 * Exercises the server's methods over a fresh database built for each test function: login lookup
 * and offered version, stock search and customer prices, cart changes and the requests they
 * refuse, saving an order all at once or not at all, order balances, statements and due dates, the
 * representative's lists, reports, stored content and the outbox, concurrent writers, a dropped
 * connection and reopening the store. init() builds the database, the data helper and the methods
 * object in that order, and cleanup() releases them in reverse. With KOLVEX_TEST_STORE=postgres
 * the same functions run on PostgreSQL, a few checks branching on Store::isPostgres().
 */
#include "support/veriinsasi.h"

#include "core/raporlar.h"
#include "core/tservermethods1.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace server;
using testsupport::GeciciVeritabani;
using testsupport::sutun;
using testsupport::StokTanimi;
using testsupport::VeriInsasi;

namespace {

// Runs one query on the store's connection and returns its single value as an int; used both for
// row counts and to look up a stock number by code.
int say(Store &s, const QString &sql, const QVariantList &p = {})
{
    QSqlDatabase d = s.db();
    return scalar(d, sql, p, 0).toInt();
}

} // namespace

// Holds only the three objects rebuilt per test function; anything a test needs beyond them is
// made inside that test.
class TestTServerMethods1 : public QObject {
    Q_OBJECT

    std::unique_ptr<GeciciVeritabani> db;
    std::unique_ptr<VeriInsasi> v;
    std::unique_ptr<TServerMethods1> m;

    // The same cases run a second time on PostgreSQL (KOLVEX_TEST_STORE=postgres).
    bool postgres() const { return qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres"); }

private Q_SLOTS:
    // Skips every test function when PostgreSQL is chosen but no cluster address is set.
    void initTestCase()
    {
        if (postgres() && GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
    }
    // Called before each test function and each data row, so no row sees data from another.
    void init()
    {
        db = std::make_unique<GeciciVeritabani>(postgres());
        v = std::make_unique<VeriInsasi>(db->store());
        m = std::make_unique<TServerMethods1>(db->store());
    }
    // The methods object and the data helper go before the database whose store both were given.
    void cleanup()
    {
        m.reset();
        v.reset();
        db.reset();
    }

    // Looks a user up by computer id: a known one gets its account, name and flags, an unknown one
    // gets Varmi false.
    void girisKaydiVeSurum()
    {
        const auto mu = v->musteri(QStringLiteral("ACME OTO"));
        TSonucBilgisi r = m->BuyukGetir(mu.bilgisayarId);
        QVERIFY(r.Varmi);
        QCOMPARE(r.CARINO, mu.carino);
        QCOMPARE(r.CariAdi, QStringLiteral("ACME OTO"));
        QCOMPARE(r.SIFRE, QStringLiteral("1234"));
        QCOMPARE(r.AKTIF, 1);
        QCOMPARE(r.MusteriTipi, 0);
        // 5 is what is reported before this function writes any "surum" setting; writing "6"
        // changes what even an unknown computer is told.
        QCOMPARE(r.Version, 5);
        db->store().setSetting(QStringLiteral("surum"), QStringLiteral("6"));
        // An unknown computer still learns the offered version.
        r = m->BuyukGetir(QStringLiteral("BILINMEYEN"));
        // An unknown computer gets no account data, shown by the empty ADI, yet still the current
        // version.
        QVERIFY(!r.Varmi);
        QCOMPARE(r.Version, 6);
        QCOMPARE(r.ADI, QString());
    }

    void stokArama_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QStringList>("kodlar");
        // Code matching ignores case: "fb-100" finds FB-100.
        QTest::newRow("code") << QStringLiteral("fb-100") << QStringList{QStringLiteral("FB-100")};
        QTest::newRow("turkish name, lower case") << QStringLiteral("çekiş balatası") << QStringList{QStringLiteral("FB-100")};
        // Turkish letters fold to plain ones, so "CEKIS" matches ÇEKİŞ.
        QTest::newRow("folded name") << QStringLiteral("CEKIS") << QStringList{QStringLiteral("FB-100")};
        // Both words must match, in any order: "ön fren" finds FREN DİSKİ ÖN and not the rear
        // lining.
        QTest::newRow("two words any order") << QStringLiteral("ön fren") << QStringList{QStringLiteral("FD-200")};
        // The OEM number is found whether the spaces are typed or not.
        QTest::newRow("oem with separators") << QStringLiteral("7701 208 265") << QStringList{QStringLiteral("FB-100")};
        QTest::newRow("oem compact") << QStringLiteral("7701208265") << QStringList{QStringLiteral("FB-100")};
        QTest::newRow("barcode") << QStringLiteral("8690000000017") << QStringList{QStringLiteral("FD-200")};
        QTest::newRow("brand") << QStringLiteral("koltek") << QStringList{QStringLiteral("FB-100"), QStringLiteral("FD-200")};
        // "%%" must find nothing, so it is not read as a wildcard.
        QTest::newRow("like wildcard is literal") << QStringLiteral("%%") << QStringList{};
        // Whitespace alone finds nothing.
        QTest::newRow("blank") << QStringLiteral("   ") << QStringList{};
        // 20000 repeats of the same word, 140000 characters, still find the one part.
        QTest::newRow("a pasted page") << QStringLiteral("fb-100 ").repeated(20000) << QStringList{QStringLiteral("FB-100")};
        // Eight distinct words count; the rest are dropped.
        QTest::newRow("many words") << QStringLiteral("koltek koltek k o l t e 1 0 zzz qqq")
                                    << QStringList{QStringLiteral("FB-100"), QStringLiteral("FD-200")};
    }
    void stokArama()
    {
        QFETCH(QString, metin);
        QFETCH(QStringList, kodlar);
        // The BARKOD column of a result holds these codes; FB-100 carries the OEM number and
        // FD-200 the barcode searched for above.
        v->stok({QStringLiteral("FB-100"), QStringLiteral("ÇEKİŞ BALATASI ARKA"), QStringLiteral("KOLTEK"), 100, 0, 20, 5, 0,
                 1, QStringLiteral("7701 208 265")});
        v->stok({QStringLiteral("FD-200"), QStringLiteral("FREN DİSKİ ÖN"), QStringLiteral("KOLTEK"), 100, 0, 20, 5, 0, 1,
                 QString(), QStringLiteral("8690000000017")});
        // A third part of another brand that no row expects, so a search matching too widely
        // fails.
        v->stok({QStringLiteral("YF-300"), QStringLiteral("YAĞ FİLTRESİ"), QStringLiteral("EGE"), 50});
        const auto mu = v->musteri(QStringLiteral("ACME"));
        // Compares the ordered list, e.g. the brand search must give FB-100 before FD-200.
        QCOMPARE(sutun(m->StokAraGetir(metin, mu.oturum), "BARKOD"), kodlar);
    }

    void musteriFiyatlari()
    {
        // AM-1 has none left and durum 3; AM-2 below is in stock with 150 as its fifth field and
        // comes back as the campaign item.
        StokTanimi normal{QStringLiteral("AM-1"), QStringLiteral("AMORTİSÖR"), QStringLiteral("KOLTEK"), 200};
        normal.kalan = 0;
        normal.durum = 3;
        v->stok(normal);
        v->stok({QStringLiteral("AM-2"), QStringLiteral("AMORTİSÖR KAMPANYA"), QStringLiteral("KOLTEK"), 200, 150});
        // Account with a 10 then 5 discount chain; its user type 0 gets campaigns, the type 4 user
        // below on an account with the same discounts does not.
        const int carino = v->cari(QStringLiteral("C1"), QStringLiteral("İSKONTOLU"), 0, {10, 5, 0, 0});
        v->kullanici(QStringLiteral("A"), 0, carino, 0, QStringLiteral("PC-A"));
        const int c4 = v->cari(QStringLiteral("C4"), QStringLiteral("KAMPANYASIZ"), 0, {10, 5, 0, 0});
        v->kullanici(QStringLiteral("B"), 4, c4, 0, QStringLiteral("PC-B"));

        const ResultTable t = m->StokAraGetir(QStringLiteral("AMORTISOR"), v->oturum(QStringLiteral("PC-A")));
        QCOMPARE(t.rowCount(), 2);
        // The part in stock comes first: AM-2, then AM-1.
        QCOMPARE(t.value(1, QStringLiteral("FIYAT")).toDouble(), 200.0);
        // 200 × 0.90 × 0.95 = 171 net; with 20% tax 171 × 1.2 = 205.2.
        QCOMPARE(t.value(1, QStringLiteral("NETFIYAT")).toDouble(), 171.0);
        QCOMPARE(t.value(1, QStringLiteral("KDVDAHIL")).toDouble(), 205.2);
        QCOMPARE(t.value(1, QStringLiteral("IND1")).toDouble(), 10.0);
        QCOMPARE(t.value(1, QStringLiteral("INDIRIMYAZI")).toString(), QStringLiteral("10+5"));
        QCOMPARE(t.value(1, QStringLiteral("DURUM")).toInt(), 3);
        QCOMPARE(t.value(1, QStringLiteral("K")).toInt(), 0);
        QCOMPARE(t.value(0, QStringLiteral("K")).toInt(), 1);
        QCOMPARE(t.value(0, QStringLiteral("FIYAT")).toDouble(), 150.0);
        QCOMPARE(t.value(0, QStringLiteral("LISTEFIYAT1")).toDouble(), 200.0);
        QCOMPARE(t.value(0, QStringLiteral("DURUM")).toInt(), 1);

        // Type 4 is offered no campaign: list price with the discounts, and no campaign list.
        const ResultTable t4 = m->StokAraGetir(QStringLiteral("AM-2"), v->oturum(QStringLiteral("PC-B")));
        // For the type 4 user, AM-2 is not a campaign item and its list price 200 gets the same
        // discounts: 171.
        QCOMPARE(t4.value(0, QStringLiteral("K")).toInt(), 0);
        QCOMPARE(t4.value(0, QStringLiteral("NETFIYAT")).toDouble(), 171.0);
        // The campaign list is empty for type 4 and for type 0 holds only AM-2, with its list
        // price 200 as ESKIFIYAT.
        QCOMPARE(m->KampanyaliVer2(c4, 4).rowCount(), 0);
        QCOMPARE(sutun(m->KampanyaliVer2(carino, 0), "BARKOD"), QStringList{QStringLiteral("AM-2")});
        QCOMPARE(m->KampanyaliVer2(carino, 0).value(0, QStringLiteral("ESKIFIYAT")).toDouble(), 200.0);
    }

    void sepetIslemleri()
    {
        v->stok({QStringLiteral("X-1"), QStringLiteral("PARÇA"), QStringLiteral("KOLTEK"), 100});
        const auto mu = v->musteri(QStringLiteral("ACME"));
        // A second customer with its own cart line of X-1, used to check that one account cannot
        // touch another's cart.
        const auto diger = v->musteri(QStringLiteral("BAŞKA"), {{QStringLiteral("X-1"), 1}});
        // X-1's stock number, read from the table since it is assigned on insert.
        const int stokno = say(db->store(), QStringLiteral("SELECT stokno FROM stoklar WHERE kod = 'X-1'"));

        // A customer's own price is not taken: the line gets the catalogue price.
        QCOMPARE(m->SepetEkle2(mu.oturum, mu.carino, stokno, {}, {}, 3, 20, 0.01, 99, mu.kullanici, 0, 0, 0, 0), 1);
        // Adding the same part again merges: 3 + 2 = 5 units at 100, 500 net and 100 tax at 20%.
        QCOMPARE(m->SepetEkle2(mu.oturum, mu.carino, stokno, {}, {}, 2, 20, 100, 0, mu.kullanici, 0, 0, 0, 0), 1);
        ResultTable s = m->SepetVer2(mu.carino);
        QCOMPARE(s.rowCount(), 1); // the same part adds to its line
        QCOMPARE(s.value(0, QStringLiteral("MIKTAR")).toDouble(), 5.0);
        QCOMPARE(s.value(0, QStringLiteral("BIRIMFIYAT")).toDouble(), 100.0);
        QCOMPARE(s.value(0, QStringLiteral("TUTAR")).toDouble(), 500.0);
        QCOMPARE(s.value(0, QStringLiteral("VERGITUTARI")).toDouble(), 100.0);
        const int sirano = s.value(0, QStringLiteral("SIRANO")).toInt();

        // Refused: bad quantities, another account, an unknown part.
        QCOMPARE(m->SepetEkle2(mu.oturum, mu.carino, stokno, {}, {}, 0, 20, 100, 0, 0, 0, 0, 0, 0), 0);
        QCOMPARE(m->SepetEkle2(mu.oturum, mu.carino, stokno, {}, {}, qQNaN(), 20, 100, 0, 0, 0, 0, 0, 0), 0);
        QCOMPARE(m->SepetEkle2(mu.oturum, diger.carino, stokno, {}, {}, 1, 20, 100, 0, 0, 0, 0, 0, 0), 0);
        QCOMPARE(m->SepetEkle2(mu.oturum, mu.carino, 99999, {}, {}, 1, 20, 100, 0, 0, 0, 0, 0, 0), 0);

        // The update changes the quantity to 7 while the price passed in is ignored; the line
        // keeps 100.
        QCOMPARE(m->SepetGuncelle2(mu.oturum, mu.carino, 0, {}, {}, 7, 20, 1, 0, 0, sirano, 0, 0, 0), 1);
        // A line number from the other customer's cart is refused even with this customer's own
        // account number.
        QCOMPARE(m->SepetGuncelle2(mu.oturum, mu.carino, 0, {}, {}, 7, 20, 1, 0, 0, diger.sepetSatirlari[0], 0, 0, 0), 0);
        s = m->SepetVer2(mu.carino);
        QCOMPARE(s.value(0, QStringLiteral("MIKTAR")).toDouble(), 7.0);
        QCOMPARE(s.value(0, QStringLiteral("BIRIMFIYAT")).toDouble(), 100.0);

        // Any nonzero selection value reads back as 1: 0 unmarks the line and 5 marks it.
        m->SepetSecimGuncelle(sirano, 0);
        QCOMPARE(m->SepetVer2(mu.carino).value(0, QStringLiteral("SEC")).toInt(), 0);
        m->SepetSecimGuncelle(sirano, 5);
        QCOMPARE(m->SepetVer2(mu.carino).value(0, QStringLiteral("SEC")).toInt(), 1);

        // Deleting another customer's line returns 0 and leaves that cart with its line.
        QCOMPARE(m->SepetSatirSil(mu.oturum, diger.sepetSatirlari[0], QStringLiteral("X")), 0);
        QCOMPARE(m->SepetVer2(diger.carino).rowCount(), 1);
        QCOMPARE(m->SepetSatirSil(mu.oturum, sirano, QStringLiteral("X-1-PARÇA")), 1);
        QCOMPARE(m->SepetVer2(mu.carino).rowCount(), 0);
        // Empties the cart of the session's own account.
        QCOMPARE(m->SepetHepsiniSil(diger.oturum), 1);
        QCOMPARE(m->SepetVer2(diger.carino).rowCount(), 0);

        // A session whose Sirano matches no session throws MethodError instead of returning 0.
        TSonucBilgisi sahte = mu.oturum;
        sahte.Sirano = 4242;
        QVERIFY_THROWS_EXCEPTION(MethodError, m->SepetHepsiniSil(sahte));
    }

    void siparisKaydet()
    {
        // Supplies the delivery, cargo type and firm numbers the save needs; a firm not matching
        // the cargo type is refused below.
        const auto t = v->teslimat();
        const auto mu = v->musteri(QStringLiteral("ACME"), {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}, {QStringLiteral("C"), 1}});
        // Unmarks the third line (C), so only A and B are ordered and C stays in the cart.
        m->SepetSecimGuncelle(mu.sepetSatirlari[2], 0);
        // Wrong firm for the cargo type, or nothing marked: false and nothing changed.
        QVERIFY(!m->SiparisKaydet(mu.oturum, mu.carino, t.teslim, t.kargoTuru, {}, mu.kullanici, t.firma + 100));
        // The giver is the session's user even when another id is named.
        QVERIFY(m->SiparisKaydet(mu.oturum, mu.carino, t.teslim, t.kargoTuru, QStringLiteral("Acil\r\nlütfen"), 4242, t.firma));
        // Only the ordered lines leave the cart; the unmarked C line stays.
        QCOMPARE(sutun(m->SepetVer2(mu.carino), "BARKOD"), QStringList{QStringLiteral("C")});
        // With no marked line left, the save returns false and no second order is written: the
        // count stays 1.
        QVERIFY(!m->SiparisKaydet(mu.oturum, mu.carino, t.teslim, t.kargoTuru, {}, mu.kullanici, t.firma));
        QCOMPARE(say(db->store(), QStringLiteral("SELECT COUNT(*) FROM siparisler")), 1);

        const ResultTable o = m->OncekiSiparisler(mu.carino);
        QCOMPARE(o.rowCount(), 1);
        // The 5 units of A and B: 500 net, 100 tax at 20%, 600 total.
        QCOMPARE(o.value(0, QStringLiteral("NETTUTAR")).toDouble(), 500.0);
        QCOMPARE(o.value(0, QStringLiteral("VERGI")).toDouble(), 100.0);
        QCOMPARE(o.value(0, QStringLiteral("TUTAR")).toDouble(), 600.0);
        QCOMPARE(o.value(0, QStringLiteral("DURUM")).toString(), QStringLiteral("Alındı"));
        QCOMPARE(o.value(0, QStringLiteral("VERENINNOTU")).toString(), QStringLiteral("Acil\r\nlütfen"));
        // The giver recorded is the session's user, not the 4242 passed in.
        QCOMPARE(o.value(0, QStringLiteral("VERENIDNO")).toInt(), mu.kullanici);
        const int idno = o.value(0, QStringLiteral("IDNO")).toInt();
        const ResultTable l = m->SiparisAyrintisi2(mu.carino, idno);
        QCOMPARE(sutun(l, "BARKOD"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        // B's line: all 3 still to deliver and none delivered.
        QCOMPARE(l.value(1, QStringLiteral("KALAN")).toDouble(), 3.0);
        QCOMPARE(l.value(1, QStringLiteral("TESLIMEDILEN")).toDouble(), 0.0);
        // Another account number does not open this order's lines.
        QCOMPARE(m->SiparisAyrintisi2(mu.carino + 1, idno).rowCount(), 0);
        const TSiparisDipAyrinti dip = m->SiparisAytintisiDip(0, idno);
        QCOMPARE(dip.SizinMesaj, QStringLiteral("Acil\r\nlütfen"));
        QCOMPARE(dip.Kargo, QStringLiteral("Hızlı Kargo"));
        QCOMPARE(dip.TeslimCinsi, QStringLiteral("Kargo ile Gönderim"));
        QCOMPARE(dip.Durumu, QStringLiteral("Alındı"));
        // An order number that does not exist gives an empty status.
        QCOMPARE(m->SiparisAytintisiDip(0, idno + 50).Durumu, QString());
        const int stokB = say(db->store(), QStringLiteral("SELECT stokno FROM stoklar WHERE kod = 'B'"));
        // Filtering by B's stock number keeps only B's line; stock number 0 gives both lines.
        QCOMPARE(sutun(m->TumSiparislerVer(mu.carino, stokB), "BARKOD"), QStringList{QStringLiteral("B")});
        QCOMPARE(m->TumSiparislerVer(mu.carino, 0).rowCount(), 2);
    }

    void siparisYaHepYaHic()
    {
        const auto t = v->teslimat();
        const auto mu = v->musteri(QStringLiteral("ACME"), {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}});
        // The second cart line cannot be removed: the order must not be half written.
        QSqlDatabase d = db->store().db();
        // Both dialects get a trigger that makes deleting the second cart line fail, after the
        // order and its lines may already have been written.
        if (db->store().isPostgres()) {
            run(d, QStringLiteral("CREATE FUNCTION bozuk() RETURNS trigger AS $$ BEGIN IF OLD.sirano = %1 THEN"
                                  " RAISE EXCEPTION 'disk dolu'; END IF; RETURN OLD; END $$ LANGUAGE plpgsql")
                       .arg(mu.sepetSatirlari[1]));
            run(d, QStringLiteral("CREATE TRIGGER bozuk BEFORE DELETE ON sepet FOR EACH ROW EXECUTE FUNCTION bozuk()"));
        } else {
            run(d, QStringLiteral("CREATE TRIGGER bozuk BEFORE DELETE ON sepet WHEN old.sirano = %1"
                                  " BEGIN SELECT RAISE(ABORT, 'disk dolu'); END")
                       .arg(mu.sepetSatirlari[1]));
        }
        // The failure reaches the caller as a StoreError; the counts below show no order row and
        // no line was kept, and both cart lines remain.
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 m->SiparisKaydet(mu.oturum, mu.carino, t.teslim, t.kargoTuru, {}, mu.kullanici, t.firma));
        QCOMPARE(say(db->store(), QStringLiteral("SELECT COUNT(*) FROM siparisler")), 0);
        QCOMPARE(say(db->store(), QStringLiteral("SELECT COUNT(*) FROM siparis_satirlari")), 0);
        QCOMPARE(m->SepetVer2(mu.carino).rowCount(), 2);
    }

    void bakiyeler()
    {
        const auto t = v->teslimat();
        // 4 units at 100 give the open line TUTAR 400 after the save.
        const auto mu = v->musteri(QStringLiteral("ACME"), {{QStringLiteral("A"), 4}});
        // A type 2 user of Ayşe's, the only kind allowed to change prices below.
        const int temsilci = v->kullanici(QStringLiteral("YONETICI"), 2, 0, v->satici(QStringLiteral("Ayşe")), QStringLiteral("PC-Y"));
        Q_UNUSED(temsilci);
        QVERIFY(m->SiparisKaydet(mu.oturum, mu.carino, t.teslim, t.kargoTuru, {}, mu.kullanici, t.firma));
        ResultTable b = m->BakiyelerVer2(mu.carino);
        QCOMPARE(b.rowCount(), 1);
        const int satir = b.value(0, QStringLiteral("STOKHAR_NO")).toInt();
        const int stokno = b.value(0, QStringLiteral("STOK_STOKNO")).toInt();
        QCOMPARE(b.value(0, QStringLiteral("TUTAR")).toDouble(), 400.0);

        // Reduces the remaining quantity to 2, halving the amount to 200.
        QCOMPARE(m->BakiyeDegistir(mu.oturum, stokno, 0, satir, 2, 2, QStringLiteral("A")), 1);
        b = m->BakiyelerVer2(mu.carino);
        QCOMPARE(b.value(0, QStringLiteral("KALAN")).toDouble(), 2.0);
        QCOMPARE(b.value(0, QStringLiteral("TUTAR")).toDouble(), 200.0);
        // Only type 2 changes prices; the wrong stock number or account is refused.
        QCOMPARE(m->BakiyeFiyatDegistir(mu.oturum, 0, 0, satir, 2, 2, {}, 50, 10), 0);
        TSonucBilgisi y = v->oturum(QStringLiteral("PC-Y"));
        // The manager's session pointed at the customer's account so the line belongs to it.
        y.CARINO = mu.carino;
        // 50 with 10% off gives a net unit price of 45.
        QCOMPARE(m->BakiyeFiyatDegistir(y, 0, 0, satir, 2, 2, {}, 50, 10), 1);
        QCOMPARE(m->BakiyelerVer2(mu.carino).value(0, QStringLiteral("NETBIRIMFIYAT")).toDouble(), 45.0);
        // A stock number not on the line is refused; the matching one removes the line, so no
        // balance row is left.
        QCOMPARE(m->BakiyeDuzenle(mu.oturum, stokno + 1, 0, satir, 2, 2, {}), 0);
        QCOMPARE(m->BakiyeDuzenle(mu.oturum, stokno, 0, satir, 2, 2, {}), 1);
        QCOMPARE(m->BakiyelerVer2(mu.carino).rowCount(), 0);
    }

    void ekstreVeVade()
    {
        const auto mu = v->musteri(QStringLiteral("ACME"));
        // Fixes "today" at 30 June so due-day counts do not depend on the clock.
        m->setBugun(QDate(2024, 6, 30));
        v->hareket(mu.carino, QDate(2024, 5, 1), QStringLiteral("Satış Faturası"), 100, 0, 30);
        v->hareket(mu.carino, QDate(2024, 5, 2), QStringLiteral("Tahsilat"), 0, 100);
        v->hareket(mu.carino, QDate(2024, 5, 3), QStringLiteral("Tahsilat"), 0, 50);
        // Running balance after each movement: 100, 0, -50, with its side B, blank at zero, and A
        // when in credit.
        const ResultTable e = m->CariEkstreVer(mu.carino);
        QCOMPARE(sutun(e, "BAKIYE"), (QStringList{QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("-50")}));
        QCOMPARE(sutun(e, "D"), (QStringList{QStringLiteral("B"), QStringLiteral(" "), QStringLiteral("A")}));
        // The balance is formatted with a comma decimal; an unknown account gives an empty string.
        QCOMPARE(m->CariDurumVer(mu.carino), QStringLiteral("-50,00"));
        QCOMPARE(m->CariDurumVer(99999), QString());
        // Nothing is overdue while the account is in credit.
        QCOMPARE(m->CariVadeGunGecmismiBul(mu.carino), QString());
        // The collections settle the first invoice and 50 of the second, due 2024-05-31.
        v->hareket(mu.carino, QDate(2024, 5, 1), QStringLiteral("Satış Faturası"), 1650, 0, 30);
        // 31 May to 30 June is 30 days; 150 collected covers the first 100 and 50 of the 1650,
        // leaving 1600 overdue.
        QCOMPARE(m->CariVadeGunGecmismiBul(mu.carino),
                 QStringLiteral("Vadesi 30 gün geçmiş 1.600,00 TL bakiyeniz bulunmaktadır."));
    }

    void temsilciListeleri()
    {
        const int ahmet = v->satici(QStringLiteral("Ahmet"));
        const int ayse = v->satici(QStringLiteral("Ayşe"));
        const int c1 = v->cari(QStringLiteral("120.001"), QStringLiteral("IŞIK OTO"), ahmet);
        const int c2 = v->cari(QStringLiteral("120.002"), QStringLiteral("DEMİR PARÇA"), ayse);
        v->kullanici(QStringLiteral("AHMET"), 1, 0, ahmet, QStringLiteral("PC-T"));
        v->kullanici(QStringLiteral("MUDUR"), 2, 0, ayse, QStringLiteral("PC-M"));
        // The only part, so the SELECT below returns its stock number.
        v->stok({QStringLiteral("S1")});
        // Gives Ahmet's account one cart line, the one the cart count and cart list below find.
        v->sepet(c1, say(db->store(), QStringLiteral("SELECT stokno FROM stoklar")), 1);
        const TSonucBilgisi t = v->oturum(QStringLiteral("PC-T"));
        const TSonucBilgisi mudur = v->oturum(QStringLiteral("PC-M"));
        QCOMPARE(t.SaticiAdi, QStringLiteral("Ahmet"));
        // The client sends "ı" as "i"; both match the folded name.
        QCOMPARE(sutun(m->CariAra(t, QStringLiteral("isik")), "CARINO"), QStringList{QString::number(c1)});
        // The representative sees only his own account; the manager sees both.
        QCOMPARE(m->CariAra(t, QString()).rowCount(), 1);
        QCOMPARE(m->CariAra(mudur, QString()).rowCount(), 2);
        QCOMPARE(sutun(m->CariAra(mudur, QStringLiteral("demir")), "SATICISI"), QStringList{QStringLiteral("Ayşe")});
        QCOMPARE(m->SepetSayisi(t), 1);
        // Button 1 is the cart: only c1 has one. No orders exist, so status 2 and the unknown 99
        // list nothing.
        QCOMPARE(sutun(m->CariSepetVer(mudur, 1), "CARINO"), QStringList{QString::number(c1)});
        QCOMPARE(m->CariSepetVer(mudur, 2).rowCount(), 0);
        QCOMPARE(m->CariSepetVer(mudur, 99).rowCount(), 0);
        // No order exists, so the received count is 0.
        const TTusSonuclari bos = m->TusSonuclariVer(mudur);
        QCOMPARE(bos.Alindi, 0);
        // BalonGetir's first row must show 0 in SEPET for the representative's session.
        QCOMPARE(m->BalonGetir(t).value(0, QStringLiteral("SEPET")).toInt(), 0);
        Q_UNUSED(c2);
    }

    void raporlar()
    {
        const int ahmet = v->satici(QStringLiteral("Ahmet"));
        const int c1 = v->cari(QStringLiteral("120.001"), QStringLiteral("IŞIK OTO"), ahmet);
        const int u = v->kullanici(QStringLiteral("AHMET"), 1, 0, ahmet, QStringLiteral("PC-T"));
        v->hareket(c1, QDate(2024, 1, 10), QStringLiteral("Satış Faturası"), 1000, 0, 30);
        // Each pair of report and account/name gives a PDF and a size equal to its length: summary
        // of c1, receivables of all, receivables by user name, and the sales table of c1.
        for (const auto &[no, carino, satici] : {std::tuple{6, c1, QStringLiteral(".")}, std::tuple{6, 0, QStringLiteral(".")},
                                                 std::tuple{6, 0, QStringLiteral("AHMET")}, std::tuple{7, c1, QStringLiteral("Ahmet")}}) {
            qint64 boy = -1;
            const QByteArray pdf = m->RaporGetir(no, no, u, carino, satici, QDate(2024, 1, 1), QDate(2024, 12, 31), boy);
            QVERIFY(pdf.startsWith("%PDF"));
            QCOMPARE(boy, qint64(pdf.size()));
        }
        qint64 boy = -1;
        // An unknown report number gives nothing and sets the size to 0, replacing the -1 or any
        // earlier value.
        QVERIFY(m->RaporGetir(99, 99, u, c1, QStringLiteral("."), {}, {}, boy).isEmpty());
        QCOMPARE(boy, 0);
        // The same holds for a PDF number that was never stored.
        QVERIFY(m->SAnalPosPdfVer(12345, boy).isEmpty());
        QCOMPARE(boy, 0);
    }

    // Receivables by due-date age on a day: the credits settle the oldest debits first.
    void alacakVadeleri_data()
    {
        QTest::addColumn<QString>("bilgisayar");
        QTest::addColumn<QString>("saticiadi");
        QTest::addColumn<QString>("satici");
        QTest::addColumn<QStringList>("satirlar");
        // IŞIK on 30 June: the January 1000 was due 9 February and 400 paid in March leaves 600,
        // 142 days past due; the June 300 is not yet due; 900 in all.
        const QString isik = QStringLiteral("120.001|IŞIK OTO|Ahmet|300,00|0,00|0,00|0,00|600,00|900,00");
        // DEMİR's 200 was due on its invoice day, 20 May, 41 days past by 30 June, and falls in a
        // different column from IŞIK's 600.
        const QString demir = QStringLiteral("120.002|DEMİR PARÇA|Ayşe|0,00|0,00|200,00|0,00|0,00|200,00");
        // "." asks for every account and the header shows "Tümü"; the rows come DEMİR before IŞIK.
        QTest::newRow("all accounts") << QStringLiteral("PC-M") << QStringLiteral(".") << QStringLiteral("Tümü")
                                      << QStringList{demir, isik};
        // The name matches regardless of case, and the header shows it as stored: "Ahmet".
        QTest::newRow("representative by name") << QStringLiteral("PC-M") << QStringLiteral("ahmet")
                                                << QStringLiteral("Ahmet") << QStringList{isik};
        // A user's name selects the accounts of that user's representative, here Ayşe's.
        QTest::newRow("by his user's name") << QStringLiteral("PC-M") << QStringLiteral("temsilci2")
                                            << QStringLiteral("TEMSILCI2") << QStringList{demir};
        // A representative asking for all still gets only his own account.
        QTest::newRow("representative sees his own") << QStringLiteral("PC-T") << QStringLiteral(".")
                                                     << QStringLiteral("Tümü") << QStringList{isik};
    }
    void alacakVadeleri()
    {
        QFETCH(QString, bilgisayar);
        QFETCH(QString, saticiadi);
        QFETCH(QString, satici);
        QFETCH(QStringList, satirlar);
        const int ahmet = v->satici(QStringLiteral("Ahmet"));
        const int ayse = v->satici(QStringLiteral("Ayşe"));
        const int c1 = v->cari(QStringLiteral("120.001"), QStringLiteral("IŞIK OTO"), ahmet);
        const int c2 = v->cari(QStringLiteral("120.002"), QStringLiteral("DEMİR PARÇA"), ayse);
        v->kullanici(QStringLiteral("AHMET"), 1, 0, ahmet, QStringLiteral("PC-T"));
        // No computer id: this user is reached only by name, through the row above.
        v->kullanici(QStringLiteral("TEMSILCI2"), 1, 0, ayse, QString());
        v->kullanici(QStringLiteral("MUDUR"), 2, 0, ayse, QStringLiteral("PC-M"));
        // IŞIK: 600 of the January invoice is over 90 days due, the June one not yet due.
        v->hareket(c1, QDate(2024, 1, 10), QStringLiteral("Satış Faturası"), 1000, 0, 30);
        // Credits settle the oldest debit first, so the 400 reduces the January invoice, not the
        // June one.
        v->hareket(c1, QDate(2024, 3, 1), QStringLiteral("Tahsilat"), 0, 400);
        v->hareket(c1, QDate(2024, 6, 10), QStringLiteral("Satış Faturası"), 300, 0, 30);
        // Movements after the day do not count.
        v->hareket(c1, QDate(2024, 7, 1), QStringLiteral("Tahsilat"), 0, 900);
        // Vade 0 makes this invoice due on its own date.
        v->hareket(c2, QDate(2024, 5, 20), QStringLiteral("Satış Faturası"), 200, 0, 0);

        // The user whose reach decides which accounts the report may show.
        const erisim::Kullanici u = erisim::kullanici(db->store(), v->oturum(bilgisayar));
        const PdfBelge b = raporlar::alacakVadeleri(db->store(), u, saticiadi, QDate(2024, 6, 30));
        QCOMPARE(b.ustBilgi.value(0), QStringLiteral("Satıcı: ") + satici);
        QCOMPARE(b.tablolar.size(), size_t(1));
        QStringList gercek;
        // Joins each row with "|" to compare it with the expected strings.
        for (const QStringList &satir : b.tablolar[0].satirlar)
            gercek << satir.join(u'|');
        QCOMPARE(gercek, satirlar);
    }

    // Sales and returns by month: a return invoice is a return, not a sale; a balance carried
    // over is neither.
    void alisSatis()
    {
        const int ahmet = v->satici(QStringLiteral("Ahmet"));
        const int c1 = v->cari(QStringLiteral("120.001"), QStringLiteral("IŞIK OTO"), ahmet);
        v->kullanici(QStringLiteral("MUDUR"), 2, 0, ahmet, QStringLiteral("PC-M"));
        // May: 1000 sold, 150 returned, 500 collected, 100 paid back; 1000 − 150 − 500 + 100 =
        // 450, the last column, with the 2000 Devir left out.
        v->hareket(c1, QDate(2024, 5, 3), QStringLiteral("Satış Faturası"), 1000, 0);
        v->hareket(c1, QDate(2024, 5, 9), QStringLiteral("İade Faturası"), 0, 150);
        v->hareket(c1, QDate(2024, 5, 20), QStringLiteral("Tahsilat"), 0, 500);
        // An opening balance is not a payment; a payment back (Tediye) is.
        v->hareket(c1, QDate(2024, 5, 1), QStringLiteral("Devir"), 2000, 0);
        v->hareket(c1, QDate(2024, 5, 25), QStringLiteral("Tediye"), 100, 0);
        const erisim::Kullanici u = erisim::kullanici(db->store(), v->oturum(QStringLiteral("PC-M")));
        // Account c1, an empty name, and all of May.
        const auto b = raporlar::alisSatis(db->store(), u, c1, QString(), QDate(2024, 5, 1), QDate(2024, 5, 31));
        QVERIFY(b.has_value());
        QCOMPARE(b->tablolar.size(), size_t(1));
        // A single row for the single month with movements.
        QCOMPARE(b->tablolar[0].satirlar, (std::vector<QStringList>{
                     {QStringLiteral("2024-05"), QStringLiteral("1.000,00"), QStringLiteral("150,00"),
                      QStringLiteral("500,00"), QStringLiteral("100,00"), QStringLiteral("450,00")}}));
    }

    void icerikVeGidenKutusu()
    {
        qint64 boy = -1;
        // No banner content stored: an empty result and size 0.
        QVERIFY(m->BannerResimVer2(boy).isEmpty());
        QCOMPARE(boy, 0);
        // Content stored under "banner3" comes back whole from BannerResimVer3, 11 bytes, with the
        // size matching.
        db->store().setContent(QStringLiteral("banner3"), QByteArray(11, 'x'));
        QCOMPARE(m->BannerResimVer3(boy).size(), 11);
        QCOMPARE(boy, 11);
        // With no opening ads, neither index 0 nor -1 yields one.
        QCOMPARE(m->AcilisReklamAdet(), 0);
        QVERIFY(!m->AcilisREklamVer(0).has_value());
        QVERIFY(!m->AcilisREklamVer(-1).has_value());
        QCOMPARE(m->AcilisEkranlarVer2().Ekranlar().size(), 0);

        const auto mu = v->musteri(QStringLiteral("ACME"));
        // Looks up the account card by computer id; an unknown id gives CARINO 0.
        const TMobilCariBilgisi kart = m->MobilCariBilgisiGetir(0, mu.bilgisayarId);
        QCOMPARE(kart.CARINO, mu.carino);
        QCOMPARE(kart.CARIADI, QStringLiteral("ACME"));
        QCOMPARE(m->MobilCariBilgisiGetir(0, QStringLiteral("YOK")).CARINO, 0);
        // The last argument, commas and quotes included, is kept unchanged in the outbox as konu.
        QCOMPARE(m->MailGonserCariNormal(mu.bilgisayarId, QStringLiteral("Konu"), kart.CARIADI, {}, {}, {}, {}, {}, {}, {},
                                         {}, {}, {}, {}, {}, {}, QStringLiteral("satır 1,\"satır, 2\"")),
                 1);
        // A request from a computer that is not registered is stored as "istek" with no account.
        QCOMPARE(m->MailGonserCari(QStringLiteral("YENI-PC"), QStringLiteral("B2B Yeni Kullanıcı İstek"), QStringLiteral("F"),
                                   {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}),
                 1);
        QSqlDatabase d = db->store().db();
        // sirano gives the rows in the order they were written: the mail first, then the request.
        QSqlQuery q = run(d, QStringLiteral("SELECT tur, carino, konu FROM giden_kutusu ORDER BY sirano"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("mail"));
        QCOMPARE(q.value(1).toInt(), mu.carino);
        QCOMPARE(q.value(2).toString(), QStringLiteral("satır 1,\"satır, 2\""));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("istek"));
        QCOMPARE(q.value(1).toInt(), 0);
    }

    void esZamanliYazanlar()
    {
        // Clients at once, each thread on its own connection, all writing: nothing is lost.
        v->stok(StokTanimi(QStringLiteral("P-1")));
        // The only part, so the SELECT returns its stock number.
        const int stokno = say(db->store(), QStringLiteral("SELECT stokno FROM stoklar"));
        std::vector<VeriInsasi::Musteri> musteriler;
        // Eight customers, each with its own account and session.
        for (int i = 0; i < 8; ++i)
            musteriler.push_back(v->musteri(QStringLiteral("M%1").arg(i)));
        // Both counters are atomic because all threads add to them at once.
        std::atomic<int> eklenen{0}, hata{0};
        std::vector<std::thread> threads;
        for (const auto &mu : musteriler)
            threads.emplace_back([&, mu] {
                // Twenty adds per customer of the same part: 8 × 20 = 160 successful adds, and
                // each cart ends as one merged line of 20 units.
                for (int k = 0; k < 20; ++k) {
                    try {
                        eklenen += m->SepetEkle2(mu.oturum, mu.carino, stokno, {}, {}, 1, 20, 100, 0, 0, 0, 0, 0, 0);
                    } catch (const std::exception &) {
                        ++hata;
                    }
                }
            });
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(hata.load(), 0);
        QCOMPARE(eklenen.load(), 160);
        for (const auto &mu : musteriler)
            QCOMPARE(m->SepetVer2(mu.carino).value(0, QStringLiteral("MIKTAR")).toDouble(), 20.0);
    }

    void kopanVeritabaniBaglantisi()
    {
        if (!db->store().isPostgres())
            QSKIP("a PostgreSQL server that drops the connection");
        const auto mu = v->musteri(QStringLiteral("ACME"));
        QSqlDatabase d = db->store().db();
        // The server process of this test's connection, ended below from another connection.
        const int pid = scalar(d, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        {
            // A second Store at the same location, closed at the end of this block.
            Store baska(db->konum());
            QSqlDatabase a = baska.db();
            run(a, QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        }
        // The dropped connection is reported as a StoreError rather than a silently empty result.
        QVERIFY_THROWS_EXCEPTION(StoreError, m->SepetVer2(mu.carino));
        // After baglantiyiYokla the same call works again and finds the empty cart.
        db->store().baglantiyiYokla();
        QCOMPARE(m->SepetVer2(mu.carino).rowCount(), 0);
    }

    void yenidenBaslatmaVeriKaybetmez()
    {
        const auto mu = v->musteri(QStringLiteral("ACME"), {{QStringLiteral("A"), 1}});
        m->SepetSecimGuncelle(mu.sepetSatirlari[0], 0);
        // Both are released before reopening since they were built over the store about to be
        // reopened.
        m.reset();
        v.reset();
        // Reopens the store over the same data; the unmarked line must still read SEC 0 and the
        // schema must be at the latest version.
        db->yenidenAc();
        TServerMethods1 yeni(db->store());
        QCOMPARE(yeni.SepetVer2(mu.carino).value(0, QStringLiteral("SEC")).toInt(), 0);
        QCOMPARE(db->store().schemaVersion(), Store::latestSchemaVersion());
    }
};

QTEST_MAIN(TestTServerMethods1)
#include "tst_tservermethods1.moc"
