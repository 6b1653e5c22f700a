// The kolvex-server program itself: demo start, a call from the client proxy, admin commands,
// a clean stop on SIGTERM, the database password's sources, the settings file, the log file's
// rotation on SIGHUP and the backup command.

#include "platform/net/proxyrelay.h"
#include "remote/baglanti.h"
#include "remote/tservermethods1client.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>

class TestKolvexServer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString db() const { return dir.filePath(QStringLiteral("demo.db")); }

    // Runs an admin command; gives its exit code and output.
    int komut(const QStringList &args, QString *cikti = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(KOLVEX_SERVER_EXE), QStringList{QStringLiteral("--db"), db()} + args);
        if (!p.waitForFinished(120000))
            return -1;
        if (cikti)
            *cikti = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Runs the server with exactly these arguments (and extra environment).
    static int calistir(const QStringList &args, QString *cikti = nullptr, const QStringList &ortam = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &e : ortam)
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KOLVEX_SERVER_EXE), args);
        if (!p.waitForFinished(120000))
            return -1;
        if (cikti)
            *cikti = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString dosyaYaz(const QString &ad, const QByteArray &veri, int kip = 0600)
    {
        const QString yol = dir.filePath(ad);
        QFile f(yol);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(veri);
        f.close();
        ::chmod(QFile::encodeName(yol).constData(), mode_t(kip));
        return yol;
    }

private Q_SLOTS:
    void demoSunucusu()
    {
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral(KOLVEX_SERVER_EXE),
                     {QStringLiteral("--db"), db(), QStringLiteral("--demo"), QStringLiteral("--address"),
                      QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                      QStringLiteral("--http-port"), QStringLiteral("0")});
        QVERIFY(server.waitForStarted());
        QString log;
        static const QRegularExpression portLine(QStringLiteral("remote methods on port (\\d+)"));
        QRegularExpressionMatch m;
        QElapsedTimer t;
        t.start();
        while (!(m = portLine.match(log)).hasMatch() && t.elapsed() < 120000 && server.state() == QProcess::Running) {
            server.waitForReadyRead(1000);
            log += QString::fromUtf8(server.readAll());
        }
        QVERIFY2(m.hasMatch(), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("DEMO-TEMSILCI")));
        QVERIFY2(log.contains(QStringLiteral("address binding: strict")), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("accept-partial-records")));

        TSQLConnection bag;
        bag.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        bag.SetParam(QStringLiteral("Port"), m.captured(1));
        bag.Open();
        {
            TServerMethods1Client p(bag.DBXConnection());
            const TSonucBilgisi *r = p.BuyukGetir(QStringLiteral("DEMO-TEMSILCI"));
            QVERIFY(r && r->Varmi);
            QCOMPARE(r->ADI, QStringLiteral("TEMSILCI"));
            QCOMPARE(r->MusteriTipi, 1);
            QVERIFY(p.AcilisReklamAdet() > 0);
            QCOMPARE(p.MailGonserCari(QStringLiteral("DEMO-MUSTERI"), QStringLiteral("Şifre Değiştirme İsteği"),
                                      QStringLiteral("ŞİMŞEK"), {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("DEMO"),
                                      QStringLiteral("YENI-9876"), {}, {}),
                     1);
        }
        bag.Close();

        server.terminate(); // SIGTERM
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
        const QString son = QString::fromUtf8(server.readAll());
        QVERIFY(son.contains(QStringLiteral("stopped")));
        QVERIFY(!QString(log + son).contains(QStringLiteral("YENI-9876")));

        // Without a relay the request waits in the outbox; the listing leaves its password out.
        QString out;
        QCOMPARE(komut({QStringLiteral("outbox")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("Şifre Değiştirme İsteği")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("unsent")));
        QVERIFY(out.contains(QStringLiteral("1 entries, 1 unsent")));
        QVERIFY(!out.contains(QStringLiteral("YENI-9876")));
    }

    // Behind a balancer: the address in its PROXY header is the caller's for the address binding
    // (a login through one client address opens the record-less calls to that address only), and
    // the balancer's address without a header is refused.
    void dengeleyiciArkasinda()
    {
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral(KOLVEX_SERVER_EXE),
                     {QStringLiteral("--db"), db(), QStringLiteral("--demo"), QStringLiteral("--address"),
                      QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
                      QStringLiteral("--http-port"), QStringLiteral("0"), QStringLiteral("--proxy-protocol-from"),
                      QStringLiteral("127.0.0.1")});
        QVERIFY(server.waitForStarted());
        QString log;
        static const QRegularExpression portLine(QStringLiteral("remote methods on port (\\d+)"));
        QRegularExpressionMatch m;
        QElapsedTimer t;
        t.start();
        while (!(m = portLine.match(log)).hasMatch() && t.elapsed() < 120000 && server.state() == QProcess::Running) {
            server.waitForReadyRead(1000);
            log += QString::fromUtf8(server.readAll());
        }
        QVERIFY2(m.hasMatch(), qPrintable(log));
        const auto port = std::uint16_t(m.captured(1).toUInt());
        proxytest::Relay a(port, "127.0.0.1", proxytest::v2Header("203.0.113.7", 4000));
        proxytest::Relay b(port, "127.0.0.1", proxytest::v2Header("203.0.113.8", 4000));

        // The account's balance line as one connection through `relay` sees it.
        const auto bakiye = [](std::uint16_t relay, bool giris) {
            TSQLConnection bag;
            bag.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
            bag.SetParam(QStringLiteral("Port"), QString::number(relay));
            bag.Open();
            TServerMethods1Client p(bag.DBXConnection());
            if (giris) {
                const TSonucBilgisi *r = p.BuyukGetir(QStringLiteral("DEMO-MUSTERI"));
                if (!r || !r->Varmi)
                    return QStringLiteral("no login");
            }
            const QString s = p.CariDurumVer(1);
            bag.Close();
            return s;
        };
        const QString bagsiz = bakiye(a.port(), false);
        const QString bagli = bakiye(a.port(), true);
        QVERIFY2(bagli != bagsiz && bagli != QLatin1String("no login"), qPrintable(bagli));
        QCOMPARE(bakiye(a.port(), false), bagli);  // the next connection from the same client
        QCOMPARE(bakiye(b.port(), false), bagsiz); // another client behind the same balancer

        bool reddedildi = false;
        try {
            TSQLConnection dogrudan;
            dogrudan.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
            dogrudan.SetParam(QStringLiteral("Port"), QString::number(port));
            dogrudan.Open();
            TServerMethods1Client p(dogrudan.DBXConnection());
            p.CariDurumVer(1);
        } catch (const std::exception &) {
            reddedildi = true;
        }
        QVERIFY(reddedildi);

        server.terminate();
        QVERIFY(server.waitForFinished(30000));
        log += QString::fromUtf8(server.readAll());
        QVERIFY2(log.contains(QStringLiteral("PROXY protocol headers expected from 127.0.0.1")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("from 127.0.0.1 closed: no PROXY header")), qPrintable(log));
    }

    // The relay login only from a file that no one else may read; settings checked at start.
    void postaAyarlari_data()
    {
        QTest::addColumn<QStringList>("secenekler");
        QTest::addColumn<int>("kip");
        QTest::addColumn<QString>("hata");
        const QStringList tam{"--smtp-url", "smtp://127.0.0.1:1", "--smtp-from", "b2b@kolvex.test", "--mail-to",
                              "siparis@kolvex.test"};
        QTest::newRow("credentials readable by group") << (tam + QStringList{"--smtp-credentials", "KIMLIK"}) << 0640
                                                       << "chmod 600";
        QTest::newRow("credentials readable by others") << (tam + QStringList{"--smtp-credentials", "KIMLIK"}) << 0604
                                                        << "chmod 600";
        QTest::newRow("password in the address")
            << QStringList{"--smtp-url", "smtp://u:p@127.0.0.1:1", "--smtp-from", "b2b@kolvex.test", "--mail-to",
                           "siparis@kolvex.test"}
            << 0600 << "--smtp-credentials";
        QTest::newRow("no recipient") << tam.mid(0, 4) << 0600 << "together";
        QTest::newRow("two recipients") << (tam.mid(0, 5) + QStringList{"a@b.test, c@d.test"}) << 0600 << "--mail-to";
        QTest::newRow("not smtp") << (QStringList{"--smtp-url", "http://127.0.0.1:1"} + tam.mid(2)) << 0600
                                  << "smtp://";
    }
    // The access options: an unknown binding mode stops the start; the chosen mode and the
    // opt-out of the record check are written to the log.
    void erisimSecenekleri_data()
    {
        QTest::addColumn<QStringList>("secenekler");
        QTest::addColumn<int>("kod");
        QTest::addColumn<QString>("satir");
        QTest::newRow("unknown mode") << QStringList{"--address-binding", "sometimes"} << 1
                                      << "--address-binding must be off, log or strict";
        QTest::newRow("log only") << QStringList{"--address-binding", "log"} << 0 << "address binding: log";
        QTest::newRow("partial records")
            << QStringList{"--accept-partial-records"} << 0 << "WARNING: --accept-partial-records";
        QTest::newRow("balancers")
            << QStringList{"--proxy-protocol-from", "127.0.0.1,10.0.0.0/8"} << 0
            << "PROXY protocol headers expected from 127.0.0.1,10.0.0.0/8";
        QTest::newRow("balancer not an address")
            << QStringList{"--proxy-protocol-from", "10.0.0.0/33"} << 1
            << "--proxy-protocol-from: \"10.0.0.0/33\" is not an address";
        QTest::newRow("metrics for a name") << QStringList{"--metrics-from", "prometheus.local"} << 1
                                            << "--metrics-from: \"prometheus.local\" is not an address";
        QTest::newRow("call lines neither on nor off") << QStringList{"--log-calls", "maybe"} << 1
                                                       << "--log-calls must be on or off";
    }
    void erisimSecenekleri()
    {
        QFETCH(QStringList, secenekler);
        QFETCH(int, kod);
        QFETCH(QString, satir);
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral(KOLVEX_SERVER_EXE),
                     QStringList{QStringLiteral("--db"), db(), QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--http-port"),
                                 QStringLiteral("0")} +
                         secenekler);
        QVERIFY(server.waitForStarted());
        QString log;
        QElapsedTimer t;
        t.start();
        while (!log.contains(QStringLiteral("remote methods on port")) && t.elapsed() < 60000 &&
               server.state() == QProcess::Running) {
            server.waitForReadyRead(500);
            log += QString::fromUtf8(server.readAll());
        }
        const bool calisiyor = server.state() == QProcess::Running;
        if (calisiyor)
            server.terminate();
        QVERIFY(server.state() == QProcess::NotRunning || server.waitForFinished(30000));
        log += QString::fromUtf8(server.readAll());
        QVERIFY2(log.contains(satir), qPrintable(log));
        // A refused option ends the start; the others serve until stopped.
        QCOMPARE(calisiyor, kod == 0);
        if (!calisiyor)
            QCOMPARE(server.exitCode(), kod);
    }

    void postaAyarlari()
    {
        QFETCH(QStringList, secenekler);
        QFETCH(int, kip);
        QFETCH(QString, hata);
        const QString kimlik = dir.filePath(QStringLiteral("relay.txt"));
        QFile f(kimlik);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("relay:gizli\n");
        f.close();
        QVERIFY(::chmod(QFile::encodeName(kimlik).constData(), mode_t(kip)) == 0);
        for (QString &s : secenekler)
            if (s == QLatin1String("KIMLIK"))
                s = kimlik;
        QString out;
        QCOMPARE(komut(secenekler + QStringList{"--port", "0", "--http-port", "0"}, &out), 1);
        QVERIFY2(out.contains(hata), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("gizli")));
    }

    void yonetimKomutlari()
    {
        QString out;
        QCOMPARE(komut({QStringLiteral("--demo"), QStringLiteral("register-computer"), QStringLiteral("PC-42"),
                        QStringLiteral("DEMO")}, &out),
                 0);
        QCOMPARE(komut({QStringLiteral("set-version"), QStringLiteral("7")}), 0);
        QCOMPARE(komut({QStringLiteral("add-user"), QStringLiteral("YENI"), QStringLiteral("9"), QStringLiteral("3"),
                        QStringLiteral("--account"), QStringLiteral("1")}),
                 0);
        QCOMPARE(komut({QStringLiteral("list-users")}, &out), 0);
        QVERIFY(out.contains(QStringLiteral("PC-42")));
        QVERIFY(out.contains(QStringLiteral("YENI")));
        // Refusals exit with 1 and a reason.
        QCOMPARE(komut({QStringLiteral("add-user"), QStringLiteral("YENI"), QStringLiteral("9"), QStringLiteral("3")}, &out), 1);
        QVERIFY(out.contains(QStringLiteral("exists already")));
        QCOMPARE(komut({QStringLiteral("register-computer"), QStringLiteral("X"), QStringLiteral("KIMSE")}, &out), 1);
        QCOMPARE(komut({QStringLiteral("set-version"), QStringLiteral("bes")}), 1);
        QCOMPARE(komut({QStringLiteral("dance")}), 1);
        QProcess bad;
        bad.start(QStringLiteral(KOLVEX_SERVER_EXE), {QStringLiteral("--db"), QStringLiteral("postgresql://")});
        QVERIFY(bad.waitForFinished(30000));
        QCOMPARE(bad.exitCode(), 1);
    }

    // The PostgreSQL password never on the command line; refused before any connection.
    void dbParolasiReddedilir_data()
    {
        QTest::addColumn<QStringList>("secenekler");
        QTest::addColumn<QString>("hata");
        QTest::newRow("URL") << QStringList{"--db", "postgresql://kolvex:gizli1@127.0.0.1:1/kolvex"}
                             << "--db-password-file";
        QTest::newRow("URL query") << QStringList{"--db", "postgresql://kolvex@127.0.0.1:1/kolvex?password=gizli1"}
                                   << "KOLVEX_DB_PASSWORD";
        QTest::newRow("keywords") << QStringList{"--db", "host=127.0.0.1 port=1 dbname=kolvex password=gizli1"}
                                  << "PGPASSFILE";
        QTest::newRow("password file open to group")
            << QStringList{"--db", "host=127.0.0.1 port=1 dbname=kolvex", "--db-password-file", "PAROLA"} << "chmod 600";
        QTest::newRow("password file missing")
            << QStringList{"--db", "host=127.0.0.1 port=1 dbname=kolvex", "--db-password-file", "YOK"} << "cannot read";
        QTest::newRow("pool of none") << QStringList{"--db", "DB", "--db-connections", "0"} << "1 to 1000";
    }
    void dbParolasiReddedilir()
    {
        QFETCH(QStringList, secenekler);
        QFETCH(QString, hata);
        const QString parola = dosyaYaz(QStringLiteral("pg-parola"), "gizli1\n", 0640);
        for (QString &s : secenekler) {
            if (s == QLatin1String("PAROLA"))
                s = parola;
            else if (s == QLatin1String("YOK"))
                s = dir.filePath(QStringLiteral("yok"));
            else if (s == QLatin1String("DB"))
                s = db();
        }
        QString out;
        QCOMPARE(calistir(secenekler + QStringList{"list-users"}, &out), 1);
        QVERIFY2(out.contains(hata), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("gizli1")), qPrintable(out));
    }

    // A password from a file of the owner's or from the environment reaches PostgreSQL.
    void dbParolasiKabulEdilir_data()
    {
        QTest::addColumn<bool>("dosyadan");
        QTest::newRow("--db-password-file") << true;
        QTest::newRow("KOLVEX_DB_PASSWORD") << false;
    }
    void dbParolasiKabulEdilir()
    {
        QFETCH(bool, dosyadan);
        const QString pg = qEnvironmentVariable("KOLVEX_TEST_PG");
        if (pg.isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
        const QUrl taban(pg);
        const QString ad = QStringLiteral("kolvex_app_%1").arg(QRandomGenerator::global()->generate() % 1000000);
        const QString rol = ad + QStringLiteral("_r");
        const QString baglanti = QStringLiteral("yonetim-") + ad;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), baglanti);
            d.setHostName(taban.host());
            d.setPort(taban.port(5432));
            d.setUserName(taban.userName());
            d.setDatabaseName(taban.path().mid(1));
            QVERIFY2(d.open(), "the test cluster cannot be reached");
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'gizli-2'").arg(rol)));
            QVERIFY(q.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(ad, rol)));
        }
        QUrl hedef(taban);
        hedef.setUserName(rol);
        hedef.setPath(u'/' + ad);
        QStringList args{QStringLiteral("--db"), hedef.toString()};
        QStringList ortam;
        if (dosyadan)
            args << QStringLiteral("--db-password-file") << dosyaYaz(QStringLiteral("pg-parola-iyi"), "gizli-2\n");
        else
            ortam << QStringLiteral("KOLVEX_DB_PASSWORD=gizli-2");
        QString out;
        const int rc = calistir(args + QStringList{QStringLiteral("list-users")}, &out, ortam);
        {
            QSqlDatabase d = QSqlDatabase::database(baglanti);
            QSqlQuery q(d);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(ad));
            q.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(rol));
        }
        QSqlDatabase::removeDatabase(baglanti);
        QVERIFY2(rc == 0, qPrintable(out));
    }

    // The settings file sets any long option; the command line wins over it.
    void ayarDosyasi()
    {
        const QString dosyaDb = dir.filePath(QStringLiteral("ayar.db"));
        const QString ayar = dosyaYaz(QStringLiteral("kolvex-server.conf"),
                                      "# test\ndb = " + QFile::encodeName(dosyaDb) + "\n; yorum\n\nmail = ayar@kolvex.test\n");
        QString out;
        // From the file: the user lands in the file's database.
        QCOMPARE(calistir({QStringLiteral("--config"), ayar, QStringLiteral("add-user"), QStringLiteral("AYARLI"),
                           QStringLiteral("9"), QStringLiteral("1")},
                          &out),
                 0);
        QCOMPARE(calistir({QStringLiteral("--db"), dosyaDb, QStringLiteral("list-users")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("AYARLI")), qPrintable(out));
        // The command line's --db wins.
        QCOMPARE(calistir({QStringLiteral("--config=") + ayar, QStringLiteral("--db"), db(), QStringLiteral("add-user"),
                           QStringLiteral("KOMUTLU"), QStringLiteral("9"), QStringLiteral("1")},
                          &out),
                 0);
        QCOMPARE(calistir({QStringLiteral("--db"), dosyaDb, QStringLiteral("list-users")}, &out), 0);
        QVERIFY(!out.contains(QStringLiteral("KOMUTLU")));
        QCOMPARE(komut({QStringLiteral("list-users")}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("KOMUTLU")), qPrintable(out));
        // Options checked at start see the file's values like their own.
        const QString posta = dosyaYaz(QStringLiteral("posta.conf"), "smtp-url = smtp://127.0.0.1:1\n");
        QCOMPARE(calistir({QStringLiteral("--config"), posta, QStringLiteral("--db"), db(), QStringLiteral("--port"),
                           QStringLiteral("0"), QStringLiteral("--http-port"), QStringLiteral("0")},
                          &out),
                 1);
        QVERIFY2(out.contains(QStringLiteral("together")), qPrintable(out));
    }

    // Log rotation: after the file was moved away, SIGHUP makes the running server write to a
    // new file of the same name; the moved one gets nothing more.
    void gunlukDosyasiYenidenAcilir()
    {
        QCOMPARE(komut({QStringLiteral("--demo"), QStringLiteral("list-users")}), 0);
        const QString dosya = dir.filePath(QStringLiteral("kolvex.log"));
        const QString tasinan = dosya + QStringLiteral(".1");
        QFile::remove(dosya);
        QFile::remove(tasinan);
        auto oku = [](const QString &ad) {
            QFile f(ad);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        auto bekle = [](const std::function<bool()> &kosul) {
            QElapsedTimer t;
            t.start();
            while (!kosul() && t.elapsed() < 60000)
                QTest::qWait(50);
            return kosul();
        };
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral(KOLVEX_SERVER_EXE),
                     {QStringLiteral("--db"), db(), QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                      QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--http-port"), QStringLiteral("0"),
                      QStringLiteral("--log-file"), dosya});
        QVERIFY(server.waitForStarted());
        static const QRegularExpression portLine(QStringLiteral("remote methods on port (\\d+)"));
        QVERIFY2(bekle([&]() { return portLine.match(oku(dosya)).hasMatch() || server.state() != QProcess::Running; }) &&
                     server.state() == QProcess::Running,
                 qPrintable(oku(dosya) + QString::fromUtf8(server.readAll())));
        const QString port = portLine.match(oku(dosya)).captured(1);
        auto cagir = [&](const QString &yontem) {
            TSQLConnection bag;
            bag.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
            bag.SetParam(QStringLiteral("Port"), port);
            bag.Open();
            TServerMethods1Client p(bag.DBXConnection());
            if (yontem == QLatin1String("BuyukGetir"))
                p.BuyukGetir(QStringLiteral("DEMO-TEMSILCI"));
            else
                p.AcilisReklamAdet();
            bag.Close();
        };

        cagir(QStringLiteral("BuyukGetir"));
        QVERIFY2(bekle([&]() { return oku(dosya).contains(QStringLiteral(" event=call method=BuyukGetir ")); }),
                 qPrintable(oku(dosya)));
        QVERIFY(QFile::rename(dosya, tasinan));
        QCOMPARE(::kill(pid_t(server.processId()), SIGHUP), 0);
        QVERIFY2(bekle([&]() { return oku(dosya).contains(QStringLiteral("log file opened again")); }),
                 qPrintable(oku(tasinan)));
        cagir(QStringLiteral("AcilisReklamAdet"));
        QVERIFY2(bekle([&]() { return oku(dosya).contains(QStringLiteral(" event=call method=AcilisReklamAdet ")); }),
                 qPrintable(oku(dosya)));
        QVERIFY(!oku(tasinan).contains(QStringLiteral("AcilisReklamAdet")));

        server.terminate();
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitCode(), 0);
        QVERIFY(oku(dosya).contains(QStringLiteral("stopped")));
        // The lines went to the file, none to the standard output.
        QVERIFY(!QString::fromUtf8(server.readAll()).contains(QStringLiteral("event=call")));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(dosya).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0007, mode_t(0)); // nothing for others
    }

    // The backup command: a copy of the demo database; an existing file only with --force;
    // PostgreSQL is pointed to pg_dump.
    void yedekKomutu()
    {
        QCOMPARE(komut({QStringLiteral("--demo"), QStringLiteral("list-users")}), 0);
        const QString yedek = dir.filePath(QStringLiteral("yedek.db"));
        QFile::remove(yedek);
        QString out;
        QCOMPARE(komut({QStringLiteral("backup"), yedek}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("written to")), qPrintable(out));
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("yedek"));
            d.setDatabaseName(yedek);
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM kullanicilar WHERE adi = 'TEMSILCI'")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("yedek"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(yedek).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));

        QCOMPARE(komut({QStringLiteral("backup"), yedek}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("--force")), qPrintable(out));
        QCOMPARE(komut({QStringLiteral("backup"), yedek, QStringLiteral("--force")}, &out), 0);
        QCOMPARE(komut({QStringLiteral("backup")}, &out), 1);
        QVERIFY(out.contains(QStringLiteral("usage: backup FILE")));
        // A settings file cannot make every backup overwrite.
        const QString ayar = dosyaYaz(QStringLiteral("force.conf"), "force = yes\n");
        QCOMPARE(calistir({QStringLiteral("--config"), ayar, QStringLiteral("--db"), db(), QStringLiteral("backup"), yedek},
                          &out),
                 1);
        QVERIFY2(out.contains(QStringLiteral("unknown key \"force\"")), qPrintable(out));
        QCOMPARE(calistir({QStringLiteral("--db"), QStringLiteral("postgresql://kolvex@127.0.0.1:1/kolvex"),
                           QStringLiteral("backup"), dir.filePath(QStringLiteral("pg.db"))},
                          &out),
                 1);
        QVERIFY2(out.contains(QStringLiteral("pg_dump")), qPrintable(out));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pg.db"))));
    }

    void bozukAyarDosyasi_data()
    {
        QTest::addColumn<QByteArray>("metin");
        QTest::addColumn<QString>("hata");
        QTest::newRow("unknown key") << QByteArray("port = 0\nthreds = 4\n") << ":2: unknown key \"threds\"";
        QTest::newRow("flag with a value") << QByteArray("\ndemo = belki\n") << ":2: \"demo\" takes yes or no";
        QTest::newRow("option without its value") << QByteArray("db\n") << ":1: \"db\" needs a value";
        QTest::newRow("help is no setting") << QByteArray("help = yes\n") << ":1: unknown key";
        QTest::newRow("invalid UTF-8") << QByteArray("mail = \xff\n") << ":1: the line is not valid UTF-8";
        QTest::newRow("missing file") << QByteArray() << "cannot read the settings file";
    }
    void bozukAyarDosyasi()
    {
        QFETCH(QByteArray, metin);
        QFETCH(QString, hata);
        const QString ayar = metin.isEmpty() ? dir.filePath(QStringLiteral("yok.conf"))
                                             : dosyaYaz(QStringLiteral("bozuk.conf"), metin);
        QString out;
        QCOMPARE(calistir({QStringLiteral("--config"), ayar, QStringLiteral("--db"), db(), QStringLiteral("list-users")},
                          &out),
                 1);
        QVERIFY2(out.contains(hata), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestKolvexServer)
#include "tst_kolvexserver.moc"
