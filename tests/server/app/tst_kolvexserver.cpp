// The kolvex-server program itself: demo start, a call from the client proxy, admin commands,
// a clean stop on SIGTERM.

#include "remote/baglanti.h"
#include "remote/tservermethods1client.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestKolvexServer)
#include "tst_kolvexserver.moc"
