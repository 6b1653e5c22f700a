/*
 * Tests DisIpAl, the outside-address look-up, against the scripted responder that
 * Kurulum.disIpAdresi points at. The look-up blocks, so it runs on a QtConcurrent thread while the
 * main thread's QTRY loops keep the responder's sockets served. Each row checks the trimmed
 * result, how many connections were made and how long it took. A second test shows that when every
 * connection is closed, only the cancel flag ends the retries.
 */
#include "httpyanitlayici.h"
#include "session/disip.h"
#include "session/kurulum.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtConcurrent>

#include <atomic>

class TestDisIp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Failures of every kind are retried a second later until an answer comes; the body is trimmed.
    void retriesUntilAnswer_data()
    {
        QTest::addColumn<QList<HttpYanitlayici::Adim>>("adimlar");
        QTest::addColumn<QString>("beklenen");
        QTest::addColumn<int>("deneme");
        QTest::addColumn<int>("enAzMs");
        using H = HttpYanitlayici;
        // One good answer: exactly one connection, and no minimum time.
        QTest::newRow("first try") << QList<H::Adim>{H::yanit(" 85.105.1.2\r\n")} << "85.105.1.2" << 1 << 0;
        // Two failed answers cost two one-second retries, so 3 connections and at least 2000 ms.
        QTest::newRow("error answers, then the address")
            << QList<H::Adim>{H::yanit("hata", 500), H::yanit("yok", 404), H::yanit("\t10.0.0.7 \n")} << "10.0.0.7" << 3
            << 2000;
        // The silent step makes the first try wait out the read time-out before the one-second
        // retry, so the minimum is above the 1000 ms of a single retry.
        QTest::newRow("silent server hits the read time-out")
            << QList<H::Adim>{H::sessiz(), H::yanit("1.2.3.4")} << "1.2.3.4" << 2 << 2500;
        // A whitespace-only body trims to an empty string and still ends the look-up after one
        // try.
        QTest::newRow("empty body is an answer") << QList<H::Adim>{H::yanit(" \r\n")} << "" << 1 << 0;
        // A 200 KiB body is treated as a failure: one retry, so 2 connections and at least 1000
        // ms.
        QTest::newRow("oversized answer is no address")
            << QList<H::Adim>{H::yanit(QByteArray(200 * 1024, 'x')), H::yanit("5.6.7.8")} << "5.6.7.8" << 2 << 1000;
    }
    void retriesUntilAnswer()
    {
        QFETCH(QList<HttpYanitlayici::Adim>, adimlar);
        QFETCH(QString, beklenen);
        QFETCH(int, deneme);
        QFETCH(int, enAzMs);
        HttpYanitlayici sunucu;
        sunucu.adimlar = adimlar;
        Kurulum k;
        k.disIpAdresi = sunucu.adres(QStringLiteral("/ip.php")).toString();
        setKurulum(k);

        // Timed from just before the look-up starts. The later check accepts 90 % of enAzMs, e.g.
        // 1800 ms for a 2000 ms row.
        QElapsedTimer sure;
        sure.start();
        // Runs off the main thread so the responder, which lives on the main thread, can answer
        // while QTRY_VERIFY_WITH_TIMEOUT turns the event loop.
        QFuture<QString> f = QtConcurrent::run([] { return DisIpAl(); });
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 15000);
        QCOMPARE(f.result(), beklenen);
        // A loaded machine may answer a retry after the read time-out, which costs one more try.
        if (enAzMs == 0)
            QCOMPARE(sunucu.baglantiSayisi(), deneme);
        else
            QVERIFY(sunucu.baglantiSayisi() >= deneme);
        // Coarse timers may fire up to 5 % early.
        QVERIFY(sure.elapsed() >= enAzMs * 9 / 10);
        // The first request's head shows the configured path was fetched with a plain HTTP/1.1
        // GET.
        QVERIFY(sunucu.istekler.first().startsWith("GET /ip.php HTTP/1.1"));
    }

    // With no server at all the look-up goes on until it is called off.
    void cancelEndsRetries()
    {
        HttpYanitlayici sunucu;
        // A single step repeats for every connection, so every try is aborted at once.
        sunucu.adimlar = {HttpYanitlayici::kapat()};
        Kurulum k;
        k.disIpAdresi = sunucu.adres(QStringLiteral("/ip.php")).toString();
        setKurulum(k);
        std::atomic<bool> vazgec{false};
        // vazgec is captured by reference; the test waits for f to finish before returning, so the
        // flag outlives the look-up.
        QFuture<QString> f = QtConcurrent::run([&] { return DisIpAl(&vazgec); });
        // Three connections prove the retries keep going with no answer at all.
        QTRY_VERIFY_WITH_TIMEOUT(sunucu.baglantiSayisi() >= 3, 10000);
        QVERIFY(!f.isFinished());
        vazgec = true;
        // Once the flag is set, the look-up has to end within 2000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 2000);
        // A cancelled look-up yields an empty string rather than an address.
        QCOMPARE(f.result(), QString());
    }
};

QTEST_GUILESS_MAIN(TestDisIp)
#include "tst_disip.moc"
