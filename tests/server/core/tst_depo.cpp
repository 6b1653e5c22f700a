// The store under load and at rest: overlapping orders for one cart, the connection pool, the
// SQLite file's permissions, the PostgreSQL password's sources.

#include "support/testsunucusu.h"
#include "support/veriinsasi.h"

#include "core/tservermethods1.h"
#include "remote/baglanti.h"
#include "remote/tservermethods1client.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace server;
using testsupport::GeciciVeritabani;
using testsupport::VeriInsasi;

namespace {

// Runs a scalar query on the calling thread's connection and returns it as an int; used for the
// COUNT checks.
int say(Store &s, const QString &sql, const QVariantList &p = {})
{
    QSqlDatabase d = s.db();
    return scalar(d, sql, p, 0).toInt();
}

// Masks with 07777 to keep the permission bits, dropping the file type. Returns mode_t(-1) when
// stat fails, which matches no expected mode, so a missing file fails the compare.
mode_t kipi(const QString &yol)
{
    struct stat st {};
    if (::stat(QFile::encodeName(yol).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode & 07777;
}

// chmod runs after writing, so the mode is exactly kip whatever umask applied at creation. Returns
// false if the open fails, the write is short or chmod fails.
bool yaz(const QString &yol, const QByteArray &veri, mode_t kip)
{
    QFile f(yol);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(veri) != veri.size())
        return false;
    f.close();
    return ::chmod(QFile::encodeName(yol).constData(), kip) == 0;
}

} // namespace

class TestDepo : public QObject {
    Q_OBJECT

    std::unique_ptr<GeciciVeritabani> db;
    // Rebuilt for each test in init(). cleanup() frees them in reverse order, with the database
    // last, because the builder and the methods both use its store.
    std::unique_ptr<VeriInsasi> v;
    std::unique_ptr<TServerMethods1> m;

    // The backend is picked by KOLVEX_TEST_STORE. Only the value "postgres" selects PostgreSQL;
    // any other value uses SQLite.
    bool postgres() const { return qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres"); }

private Q_SLOTS:
    void initTestCase()
    {
        // Asking for PostgreSQL without a cluster address skips the whole test case instead of
        // failing each test.
        if (postgres() && GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
    }
    void init()
    {
        db = std::make_unique<GeciciVeritabani>(postgres());
        v = std::make_unique<VeriInsasi>(db->store());
        m = std::make_unique<TServerMethods1>(db->store());
    }
    void cleanup()
    {
        m.reset();
        v.reset();
        db.reset();
    }

    // A retry after a time-out, or a customer and his representative at once: overlapping
    // orders for one cart give one order with every line, the other calls answer false.
    void eszamanliSiparis_data()
    {
        // cagri is the number of overlapping calls; kirali makes each thread hold a pool lease
        // during its call.
        QTest::addColumn<int>("cagri");
        QTest::addColumn<bool>("kirali");
        QTest::newRow("two calls, own connections") << 2 << false;
        QTest::newRow("two calls, pool") << 2 << true;
        QTest::newRow("four calls, pool") << 4 << true;
    }
    void eszamanliSiparis()
    {
        QFETCH(int, cagri);
        QFETCH(bool, kirali);
        Store &store = db->store();
        const auto t = v->teslimat();
        // Five rounds, each with a new customer whose cart has three lines, to give the race
        // several chances to show.
        for (int tur = 0; tur < 5; ++tur) {
            const auto mu = v->musteri(QStringLiteral("ACME %1").arg(tur),
                                       {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}, {QStringLiteral("C"), 1}});
            // The latch holds every thread until all have arrived, so the SiparisKaydet calls
            // start together.
            std::latch basla(cagri);
            std::atomic<int> kaydeden{0}, hata{0};
            std::vector<std::thread> iplikler;
            for (int i = 0; i < cagri; ++i)
                iplikler.emplace_back([&] {
                    try {
                        std::optional<Store::Kira> kira;
                        if (kirali)
                            kira.emplace(store);
                        // Opening the connection before the latch keeps connection setup from
                        // spreading the calls apart.
                        store.db(); // connected before the start
                        basla.arrive_and_wait();
                        if (m->SiparisKaydet(mu.oturum, mu.carino, t.teslim, t.kargoTuru, QStringLiteral("tur"),
                                             mu.kullanici, t.firma))
                            ++kaydeden;
                    } catch (const std::exception &e) {
                        qWarning("%s", e.what());
                        ++hata;
                    }
                });
            for (std::thread &i : iplikler)
                i.join();
            QCOMPARE(hata.load(), 0);
            // No call threw, and exactly one saved. Its order has all 3 lines, each from a
            // different cart line, and the cart is empty.
            QCOMPARE(kaydeden.load(), 1);
            QCOMPARE(say(store, QStringLiteral("SELECT COUNT(*) FROM siparisler WHERE carino = ?"), {mu.carino}), 1);
            QCOMPARE(say(store,
                         QStringLiteral("SELECT COUNT(*) FROM siparis_satirlari l JOIN siparisler s ON s.idno = l.idno"
                                        " WHERE s.carino = ?"),
                         {mu.carino}),
                     3);
            QCOMPARE(say(store,
                         QStringLiteral("SELECT COUNT(DISTINCT l.sepetsirano) FROM siparis_satirlari l"
                                        " JOIN siparisler s ON s.idno = l.idno WHERE s.carino = ?"),
                         {mu.carino}),
                     3);
            QCOMPARE(say(store, QStringLiteral("SELECT COUNT(*) FROM sepet WHERE carino = ?"), {mu.carino}), 0);
        }
    }

    // A cart line that is not removed (taken by another call) rolls the whole order back.
    void silinmeyenSatirGeriAlinir()
    {
        const auto t = v->teslimat();
        const auto mu = v->musteri(QStringLiteral("ACME"), {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 3}});
        QSqlDatabase d = db->store().db();
        // Makes the delete of the second cart line do nothing. In PostgreSQL a BEFORE trigger that
        // returns NULL skips the row; in SQLite RAISE(IGNORE) does.
        if (db->store().isPostgres()) {
            run(d, QStringLiteral("CREATE FUNCTION atla() RETURNS trigger AS $$ BEGIN IF OLD.sirano = %1 THEN"
                                  " RETURN NULL; END IF; RETURN OLD; END $$ LANGUAGE plpgsql")
                       .arg(mu.sepetSatirlari[1]));
            run(d, QStringLiteral("CREATE TRIGGER atla BEFORE DELETE ON sepet FOR EACH ROW EXECUTE FUNCTION atla()"));
        } else {
            run(d, QStringLiteral("CREATE TRIGGER atla BEFORE DELETE ON sepet WHEN old.sirano = %1"
                                  " BEGIN SELECT RAISE(IGNORE); END")
                       .arg(mu.sepetSatirlari[1]));
        }
        // The save fails and leaves no order or line behind, and both cart lines are still there.
        QVERIFY(!m->SiparisKaydet(mu.oturum, mu.carino, t.teslim, t.kargoTuru, {}, mu.kullanici, t.firma));
        QCOMPARE(say(db->store(), QStringLiteral("SELECT COUNT(*) FROM siparisler")), 0);
        QCOMPARE(say(db->store(), QStringLiteral("SELECT COUNT(*) FROM siparis_satirlari")), 0);
        QCOMPARE(m->SepetVer2(mu.carino).rowCount(), 2);
    }

    // N leases at once: the next one waits until one is given back and gets that connection.
    void havuzSiniri()
    {
        Store &store = db->store();
        // Pool of 2 connections, with a 10000 ms wait for a lease, far longer than the test needs.
        store.havuzuAyarla(2, 10000);
        // Released once both holders have leased and recorded their names and the test thread has
        // arrived.
        std::latch tutuldu(3); // two holders and the test
        std::atomic<bool> birak[2] = {false, false};
        std::atomic<bool> ucuncuAldi{false};
        std::vector<std::thread> tutanlar;
        std::atomic<int> hata{0};
        QStringList adlar[2];
        for (int i = 0; i < 2; ++i)
            tutanlar.emplace_back([&, i] {
                try {
                    const Store::Kira kira(store);
                    QSqlDatabase d = store.db();
                    adlar[i] << d.connectionName();
                    scalar(d, QStringLiteral("SELECT 1"));
                    {
                        // A nested lease on the same thread must reuse the outer lease's
                        // connection, as the two names in adlar show.
                        const Store::Kira ic(store); // inside a lease: the same connection
                        adlar[i] << store.db().connectionName();
                    }
                    tutuldu.arrive_and_wait();
                    while (!birak[i])
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                } catch (const std::exception &) {
                    ++hata;
                }
            });
        tutuldu.arrive_and_wait();
        QCOMPARE(store.kiradakiBaglantilar(), 2);
        QString ucuncuAd;
        std::thread ucuncu([&] {
            try {
                const Store::Kira kira(store);
                ucuncuAd = store.db().connectionName();
                QSqlDatabase d = store.db();
                scalar(d, QStringLiteral("SELECT 1"));
                ucuncuAldi = true;
            } catch (const std::exception &) {
                ++hata;
            }
        });
        // 300 ms later the third thread is still waiting, and the pool has opened no connection
        // beyond its limit of 2.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QVERIFY(!ucuncuAldi);
        QCOMPARE(store.havuzdakiBaglantilar(), 2);
        birak[0] = true; // the first holder ends its lease
        ucuncu.join();
        QVERIFY(ucuncuAldi);
        birak[1] = true;
        for (std::thread &t : tutanlar)
            t.join();
        QCOMPARE(hata.load(), 0);
        QCOMPARE(adlar[0].value(0), adlar[0].value(1));
        QVERIFY(adlar[0].value(0) != adlar[1].value(0));
        QCOMPARE(ucuncuAd, adlar[0].value(0)); // the one given back
        QCOMPARE(store.havuzdakiBaglantilar(), 2);
        QCOMPARE(store.kiradakiBaglantilar(), 0);
        // Without a lease the thread has its own connection, as before.
        QVERIFY(!adlar[0].contains(store.db().connectionName()));
    }

    // All connections in use for the whole waiting time: a clear error, and the pool still works.
    void havuzZamanAsimi()
    {
        Store &store = db->store();
        // One connection and a 200 ms wait. The held lease makes any other lease time out.
        store.havuzuAyarla(1, 200);
        std::optional<Store::Kira> tutan;
        tutan.emplace(store);
        // Opens the held lease's connection, so the pool really has its one connection in use.
        store.db();
        QString hata;
        qint64 sure = 0;
        std::thread bekleyen([&] {
            QElapsedTimer t;
            t.start();
            try {
                const Store::Kira kira(store);
            } catch (const StoreError &e) {
                hata = QString::fromUtf8(e.what());
            }
            sure = t.elapsed();
        });
        bekleyen.join();
        // The error names the --db-connections option and comes only after the wait. 190 leaves
        // some slack under 200 for timer granularity.
        QVERIFY2(hata.contains(QStringLiteral("--db-connections")), qPrintable(hata));
        QVERIFY(sure >= 190);
        // The failed wait took nothing: still one connection leased, and after the holder lets go
        // a new lease gets it.
        QCOMPARE(store.kiradakiBaglantilar(), 1);
        tutan.reset();
        bool aldi = false;
        std::thread sonra([&] {
            try {
                const Store::Kira kira(store);
                QSqlDatabase d = store.db();
                aldi = scalar(d, QStringLiteral("SELECT 1")).toInt() == 1;
            } catch (const std::exception &) {
            }
        });
        sonra.join();
        QVERIFY(aldi);
    }

    // Over the wire: a call that finds the pool busy for the whole wait is a server error, and
    // the next call, after a connection was given back, is served.
    void havuzDoluykenSunucuHatasi()
    {
        testsupport::TestSunucusu sunucu(postgres());
        Store &store = sunucu.store();
        // One connection and a 300 ms wait, held by the thread below until birak is set.
        store.havuzuAyarla(1, 300);
        std::latch tutuldu(2);
        std::atomic<bool> birak{false};
        std::thread tutan([&] {
            const Store::Kira kira(store);
            store.db();
            tutuldu.arrive_and_wait();
            while (!birak)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        tutuldu.arrive_and_wait();
        TSQLConnection bag;
        bag.SetParam(QStringLiteral("HostName"), sunucu.host());
        bag.SetParam(QStringLiteral("Port"), QString::number(sunucu.port()));
        // The client's 5000 ms timeout is longer than the server's 300 ms pool wait, so the
        // server's own error comes back and not a client timeout.
        bag.SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("5000"));
        QString hata;
        try {
            bag.Open();
            TServerMethods1Client p(bag.DBXConnection());
            p.KayanYaziGetir();
        } catch (const std::exception &e) {
            hata = QString::fromUtf8(e.what());
        }
        birak = true;
        tutan.join();
        // The server reports the pool time-out as a database error to the client.
        QVERIFY2(hata.contains(QStringLiteral("Sunucu veritabanı hatası")), qPrintable(hata));
        // The failed call may have dropped the connection, so it is reopened before the second
        // call.
        if (!bag.Connected())
            bag.Open();
        TServerMethods1Client p(bag.DBXConnection());
        // Sets the scrolling text so that the second call has a value to return.
        store.setSetting(QStringLiteral("kayan_yazi"), QStringLiteral("Hoş geldiniz"));
        QVERIFY(!p.KayanYaziGetir().isNull());
        QCOMPARE(store.havuzdakiBaglantilar(), 1);
    }

    // The SQLite file and its folder hold passwords: for the server's user only.
    void yeniDosyaKipleri()
    {
        // The store creates the missing veri/kolvex folders: folder 0700, database 0600, and the
        // WAL and SHM files 0600 when present. It writes no permission notes.
        if (postgres())
            QSKIP("SQLite only");
        QTemporaryDir tmp;
        const QString klasor = tmp.filePath(QStringLiteral("veri/kolvex"));
        const QString dosya = klasor + QStringLiteral("/kolvex.db");
        {
            Store s(dosya);
            s.migrate();
            QCOMPARE(kipi(klasor), mode_t(0700));
            QCOMPARE(kipi(dosya), mode_t(0600));
            for (const char *ek : {"-wal", "-shm"})
                if (QFileInfo::exists(dosya + QLatin1String(ek)))
                    QCOMPARE(kipi(dosya + QLatin1String(ek)), mode_t(0600));
            QVERIFY(s.izinNotlari().isEmpty());
        }
    }

    // An own folder, or a folder that also holds another entry (the subfolder "baska").
    void acikDosyaDaraltilir_data()
    {
        QTest::addColumn<bool>("altKlasor");
        QTest::newRow("own folder") << false;
        QTest::newRow("shared folder") << true;
    }
    void acikDosyaDaraltilir()
    {
        if (postgres())
            QSKIP("SQLite only");
        QFETCH(bool, altKlasor);
        QTemporaryDir tmp;
        const QString klasor = tmp.filePath(QStringLiteral("veri"));
        const QString dosya = klasor + QStringLiteral("/kolvex.db");
        QVERIFY(QDir().mkpath(klasor));
        if (altKlasor)
            QVERIFY(QDir().mkpath(klasor + QStringLiteral("/baska")));
        {
            Store s(dosya);
            s.migrate();
        }
        // Loosens the modes after creation and adds a group-writable -shm, the way a file would
        // look after a looser setup.
        QVERIFY(::chmod(QFile::encodeName(klasor).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(dosya).constData(), 0644) == 0);
        QVERIFY(yaz(dosya + QStringLiteral("-shm"), {}, 0664));
        // Reopening tightens the file and -shm to 0600. The folder becomes 0700 only when it holds
        // nothing else; a shared folder stays 0755 and gets one "left as it is" note.
        Store s(dosya);
        QCOMPARE(kipi(dosya), mode_t(0600));
        QCOMPARE(kipi(dosya + QStringLiteral("-shm")), mode_t(0600));
        QCOMPARE(kipi(klasor), altKlasor ? mode_t(0755) : mode_t(0700));
        const QString notlar = s.izinNotlari().join(u'\n');
        QVERIFY2(notlar.contains(QStringLiteral("tightened the permissions of ") + dosya + QStringLiteral(" from 0644")),
                 qPrintable(notlar));
        QCOMPARE(s.izinNotlari().filter(QStringLiteral("left as it is")).size(), altKlasor ? 1 : 0);
        // Migrated but still without data, so the store reports itself empty.
        QVERIFY(s.isEmpty());
    }

    // root (an admin command typed without sudo -u) must not open the service user's database:
    // the files it made there would be root's, and the service could no longer write them.
    void baskasininVeritabaniRootaKapali()
    {
        if (postgres())
            QSKIP("SQLite only");
        if (::geteuid() != 0)
            QSKIP("needs root");
        QTemporaryDir tmp;
        const QString klasor = tmp.filePath(QStringLiteral("hizmet"));
        QVERIFY(QDir().mkpath(klasor));
        // The folder now belongs to another user id, so running as root, the constructor must
        // throw and tell to use sudo -u, before creating anything.
        QVERIFY(::chown(QFile::encodeName(klasor).constData(), 65534, 65534) == 0);
        try {
            Store s(klasor + QStringLiteral("/kolvex.db"));
            QFAIL("root opened another user's database");
        } catch (const StoreError &e) {
            QVERIFY2(QString::fromStdString(e.what()).contains(QStringLiteral("sudo -u ")), e.what());
        }
        QVERIFY(QDir(klasor).isEmpty()); // nothing made in it
    }

    // A kip of -1 means the file is not created. Either parola or hata is filled: the expected
    // password, or a fragment of the expected error.
    void parolaDosyasi_data()
    {
        QTest::addColumn<QByteArray>("icerik");
        QTest::addColumn<int>("kip");
        QTest::addColumn<QString>("parola");
        QTest::addColumn<QString>("hata");
        QTest::newRow("one line") << QByteArray("gizli\n") << 0600 << "gizli" << "";
        QTest::newRow("first line, CRLF") << QByteArray("gizli söz\r\nikinci\n") << 0400 << "gizli söz" << "";
        QTest::newRow("open to group") << QByteArray("gizli\n") << 0640 << "" << "chmod 600";
        QTest::newRow("open to others") << QByteArray("gizli\n") << 0604 << "" << "chmod 600";
        QTest::newRow("empty") << QByteArray("\nikinci\n") << 0600 << "" << "no password";
        QTest::newRow("too long") << QByteArray(5000, 'x') << 0600 << "" << "longer than";
        QTest::newRow("missing") << QByteArray() << -1 << "" << "cannot read";
    }
    void parolaDosyasi()
    {
        QFETCH(QByteArray, icerik);
        QFETCH(int, kip);
        QFETCH(QString, parola);
        QFETCH(QString, hata);
        QTemporaryDir tmp;
        const QString yol = tmp.filePath(QStringLiteral("parola"));
        if (kip >= 0)
            QVERIFY(yaz(yol, icerik, mode_t(kip)));
        try {
            // Only the first line is the password, with LF or CRLF stripped. Every error path must
            // name the problem without repeating the file's content.
            QCOMPARE(server::parolaDosyasi(yol), parola);
            QVERIFY(hata.isEmpty());
        } catch (const StoreError &e) {
            QVERIFY2(!hata.isEmpty() && QString::fromUtf8(e.what()).contains(hata), e.what());
            QVERIFY(!QString::fromUtf8(e.what()).contains(QStringLiteral("gizli")));
        }
    }

    // Every way of writing a password into a PostgreSQL address is found (the server refuses it).
    void adrestekiParola_data()
    {
        // The last row is a SQLite path that happens to contain "password="; it must not be taken
        // as a PostgreSQL password.
        QTest::addColumn<QString>("adres");
        QTest::addColumn<QString>("parola");
        QTest::newRow("URL") << "postgresql://kolvex:gizli@db:5432/kolvex" << "gizli";
        QTest::newRow("URL query") << "postgres://kolvex@db/kolvex?password=gizli&sslmode=require" << "gizli";
        QTest::newRow("keywords") << "host=db dbname=kolvex password='giz li'" << "giz li";
        QTest::newRow("none") << "host=db dbname=kolvex user=kolvex passfile=/etc/kolvex/pgpass" << "";
        QTest::newRow("SQLite") << "/srv/password=x.db" << "";
    }
    void adrestekiParola()
    {
        QFETCH(QString, adres);
        QFETCH(QString, parola);
        // The password is pulled out of every form, and none is left behind in options as
        // "password=".
        const DatabaseTarget t = parseLocation(adres);
        QCOMPARE(t.password, parola);
        QVERIFY(!t.options.contains(QStringLiteral("password=")));
    }
};

// No GUI application object; these tests need only QCoreApplication.
QTEST_GUILESS_MAIN(TestDepo)
#include "tst_depo.moc"
