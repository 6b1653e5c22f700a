/*
 * Tests the WebSitesi server end to end over loopback. Each test builds a temporary database and
 * starts a server with dinle on port 0. dinle returns the port it bound, and a return of 0 means
 * it failed to listen. Requests go either through QNetworkAccessManager in istek or as raw bytes
 * through hamhttp's ham and baglan, which let a test pick the client address and send malformed or
 * oversized input. Checks cover the status, the body, and how many rows giden_kutusu holds. After
 * every kind of abuse, a GET of /ip.php shows that the server is still answering.
 */
#include "server/core/hamhttp.h"
#include "support/veriinsasi.h"

#include "core/webside.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <mutex>
#include <vector>

using namespace server;

namespace {

using hamhttp::baglan;
using hamhttp::ham;
using hamhttp::HamCevap;
using hamhttp::oku;

// Builds a complete raw form POST whose Content-Length is counted from the body, so the server
// knows where the body ends. For example, the body "a=1" gets "Content-Length: 3". Connection:
// close lets ham read until the server hangs up.
QByteArray formPostu(const QString &yol, const QByteArray &govde)
{
    return "POST " + yol.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           QByteArray::number(govde.size()) + "\r\n\r\n" + govde;
}

// /ip.php answers with the caller's address, so this request doubles as a liveness probe and as a
// check of which source address the server saw.
const QByteArray kIpIstegi = "GET /ip.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
// Every field the form needs to be stored. The sayfalar test shows that a post with only id and
// firmaadi is answered with 400.
const QByteArray kTamIstek = "id=ABC&firmaadi=F&adres1=A&ilce=B&sehir=C&telefon=1&yetkili=Y&kullaniciadi=K&mail=m";

// Counts the rows in giden_kutusu, which is the number of form posts the server actually stored.
int gidenSayisi(Store &store)
{
    QSqlDatabase d = store.db();
    return scalar(d, QStringLiteral("SELECT COUNT(*) FROM giden_kutusu"), {}, 0).toInt();
}

} // namespace

class TestWebSide : public QObject {
    Q_OBJECT

    QByteArray istek(quint16 port, const QString &path, const QByteArray &post, int *status)
    {
        // Blocking helper. A null post sends a GET, and any non-null array sends a form POST. It
        // waits up to 10 s for finished. If no reply arrives, the status attribute is missing and
        // toInt gives 0.
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        req.setTransferTimeout(10000);
        QNetworkReply *r;
        // The default argument {} is a null QByteArray, so a GET is chosen by nullness and not by
        // emptiness.
        if (post.isNull()) {
            r = nam.get(req);
        } else {
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
            r = nam.post(req, post);
        }
        // QSignalSpy::wait runs an event loop, which the reply needs in order to make progress.
        QSignalSpy done(r, &QNetworkReply::finished);
        done.wait(10000);
        *status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = r->readAll();
        r->deleteLater();
        return body;
    }

private Q_SLOTS:
    void sayfalar()
    {
        testsupport::GeciciVeritabani db;
        QTemporaryDir kurulum;
        WebSitesi web(db.store(), kurulum.path());
        // Port 0 lets the operating system pick a free port, and dinle reports the one it bound.
        const quint16 port = web.dinle(QHostAddress::LocalHost, 0);
        QVERIFY(port > 0);
        int status = 0;
        QCOMPARE(istek(port, QStringLiteral("/ip.php"), {}, &status), QByteArray("127.0.0.1"));

        // The /exe/ path is served from the folder given to the constructor. Before the file
        // exists the answer is 404, and after it is written the bytes come back unchanged.
        istek(port, QStringLiteral("/exe/KolvexSetup.exe"), {}, &status);
        QCOMPARE(status, 404);
        QFile setup(kurulum.filePath(QStringLiteral("KolvexSetup.exe")));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        setup.write("MZ-setup");
        setup.close();
        QCOMPARE(istek(port, QStringLiteral("/exe/KolvexSetup.exe"), {}, &status), QByteArray("MZ-setup"));
        QCOMPARE(status, 200);

        // The query carries "%3Cb%3E" in firmasi. Once decoded it must appear HTML-escaped, while
        // carino is wrapped in real bold tags by the page.
        const QString pay = QString::fromUtf8(
            istek(port, QStringLiteral("/tarvokart.html?carino=120&sube=MERKEZ&firmasi=ACME%20%3Cb%3E&bakiye=1.500,00"), {},
                  &status));
        QVERIFY(pay.contains(QStringLiteral("<b>120</b>")));
        QVERIFY(pay.contains(QStringLiteral("ACME &lt;b&gt;")));
        QVERIFY(pay.contains(QStringLiteral("1.500,00")));

        const QString form = QString::fromUtf8(
            istek(port, QStringLiteral("/formmailgonder.aspx?carino=0&kullanici=%20&id=ABC"), {}, &status));
        QVERIFY(form.contains(QStringLiteral("ABC")));
        // A post missing most fields is rejected with 400 and stores nothing, as the single row
        // checked below shows.
        istek(port, QStringLiteral("/formmailgonder.aspx"), QByteArrayLiteral("id=ABC&firmaadi=Acme"), &status);
        QCOMPARE(status, 400);
        // Percent-encoded UTF-8, '+' for a space and %40 for '@' must all be decoded before
        // storing, giving "Işık Oto" and "m@x".
        istek(port, QStringLiteral("/formmailgonder.aspx"),
              QByteArrayLiteral("id=ABC&firmaadi=I%C5%9F%C4%B1k+Oto&adres1=A&ilce=B&sehir=C&telefon=1&yetkili=Y"
                                "&kullaniciadi=K&mail=m%40x"),
              &status);
        QCOMPARE(status, 200);
        QSqlDatabase d = db.store().db();
        QSqlQuery q = run(d, QStringLiteral("SELECT idsi, firmaadi, mail, kaynak FROM giden_kutusu"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ABC"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Işık Oto"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("m@x"));
        QVERIFY(!q.next());
    }

    // A database failure behind a page answers 500 and leaves the server running.
    void veritabaniHatasi()
    {
        testsupport::GeciciVeritabani db;
        WebSitesi web(db.store(), QString());
        const quint16 port = web.dinle(QHostAddress::LocalHost, 0);
        QVERIFY(port > 0);
        // Dropping the table makes the form's insert fail inside the server.
        db.store().transaction([](QSqlDatabase &d) { run(d, QStringLiteral("DROP TABLE giden_kutusu")); });
        int status = 0;
        const QString cevap = QString::fromUtf8(
            istek(port, QStringLiteral("/formmailgonder.aspx"),
                  QByteArrayLiteral("id=ABC&firmaadi=F&adres1=A&ilce=B&sehir=C&telefon=1&yetkili=Y&kullaniciadi=K&mail=m"),
                  &status));
        // The 500 page carries a generic "try later" text and must not leak the table name from
        // the database error.
        QCOMPARE(status, 500);
        QVERIFY(cevap.contains(QStringLiteral("daha sonra")));
        QVERIFY(!cevap.contains(QStringLiteral("giden_kutusu")));
        QCOMPARE(istek(port, QStringLiteral("/ip.php"), {}, &status), QByteArray("127.0.0.1"));
    }

    // Requests too big for the site: refused, nothing stored, the site still serving.
    void buyukIstek_data()
    {
        QTest::addColumn<QByteArray>("istek");
        QTest::addColumn<bool>("yanitli"); // a 413 expected; otherwise a refusal or a closed connection
        // Adds 70 KiB of padding to an otherwise valid form, which the test expects to exceed the
        // body limit.
        QByteArray dolgu = kTamIstek + "&mesaj=" + QByteArray(70 * 1024, 'a');
        QTest::newRow("body over the limit") << formPostu(QStringLiteral("/formmailgonder.aspx"), dolgu) << true;
        QTest::newRow("payment body over the limit") << formPostu(QStringLiteral("/tarvokart.html"), dolgu) << true;
        // Only the short form body follows a claimed length of 100,000,000. The server must answer
        // 413 from the header alone and not wait for bytes that never come.
        QTest::newRow("huge length announced")
            << QByteArray("POST /formmailgonder.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                          "Content-Length: 100000000\r\n\r\n" + kTamIstek)
            << true;
        QByteArray parcali = "POST /formmailgonder.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n";
        // Eighteen chunks of 4096 bytes, with the form fields in the first one, total over 72 KiB.
        // Each size line is hex, so 4096 becomes "1000", and the zero-length chunk ends the body.
        for (int i = 0; i < 18; ++i) {
            const QByteArray parca = (i == 0 ? QByteArray(kTamIstek + "&mesaj=") : QByteArray()) + QByteArray(4096, 'b');
            parcali += QByteArray::number(parca.size(), 16) + "\r\n" + parca + "\r\n";
        }
        parcali += "0\r\n\r\n";
        QTest::newRow("chunked body over the limit") << parcali << true;
        // A 48 KiB header line. Here the refusal may be any status of 400 or above, or a dropped
        // connection, which ham reports as durum 0.
        QTest::newRow("header over the limit")
            << QByteArray("GET /ip.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nX-Dolgu: " +
                          QByteArray(48 * 1024, 'c') + "\r\n\r\n")
            << false;
    }
    void buyukIstek()
    {
        QFETCH(QByteArray, istek);
        QFETCH(bool, yanitli);
        testsupport::GeciciVeritabani db;
        WebSitesi web(db.store(), QString());
        const quint16 port = web.dinle(QHostAddress::LocalHost, 0);
        QVERIFY(port > 0);
        const HamCevap c = ham(port, istek);
        if (yanitli) {
            QCOMPARE(c.durum, 413);
            QVERIFY(QString::fromUtf8(c.govde).contains(QStringLiteral("çok büyük")));
        } else {
            QVERIFY2(c.durum == 0 || c.durum >= 400, QByteArray::number(c.durum).constData());
        }
        // Nothing is stored and the server still answers. The same valid form within the limit is
        // then stored, which shows that the refusal came from the size and not from the content.
        QCOMPARE(gidenSayisi(db.store()), 0);
        QCOMPARE(ham(port, kIpIstegi).govde, QByteArray("127.0.0.1"));
        // Within the limit the same form is stored.
        QCOMPARE(ham(port, formPostu(QStringLiteral("/formmailgonder.aspx"), kTamIstek)).durum, 200);
        QCOMPARE(gidenSayisi(db.store()), 1);
    }

    // Clients that send a request slowly, or nothing, are cut after the deadline whatever they
    // drip; a good client is served meanwhile.
    void yavasIstemci_data()
    {
        QTest::addColumn<QByteArray>("bas");
        QTest::addColumn<QByteArray>("damla");
        QTest::newRow("silent") << QByteArray() << QByteArray();
        QTest::newRow("request line dripped") << QByteArray("GET /ip.php?a=") << QByteArray("a");
        QTest::newRow("header dripped") << QByteArray("GET /ip.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Uzun: ")
                                        << QByteArray("a");
        QTest::newRow("body dripped")
            << QByteArray("POST /formmailgonder.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 2000\r\n\r\n" +
                          kTamIstek + "&mesaj=")
            << QByteArray("a");
    }
    void yavasIstemci()
    {
        QFETCH(QByteArray, bas);
        QFETCH(QByteArray, damla);
        testsupport::GeciciVeritabani db;
        WebSecenekleri sec;
        // Keeps the request deadline short and the idle timeout long, so any cut seen within the
        // test's window comes from the deadline.
        sec.istekSuresiMs = 1500;
        sec.bosSureSn = 30; // only the deadline can cut a dripping client here
        // Two for isParcacigi, fewer than the four slow connections opened below. The good client
        // must still be answered in time.
        sec.isParcacigi = 2;
        WebSitesi web(db.store(), QString(), {}, sec);
        const quint16 port = web.dinle(QHostAddress::LocalHost, 0);
        QVERIFY(port > 0);

        QElapsedTimer t;
        t.start();
        std::vector<std::unique_ptr<QTcpSocket>> yavaslar;
        for (int i = 0; i < 4; ++i) {
            yavaslar.push_back(baglan(port, QHostAddress(QStringLiteral("127.0.0.4"))));
            QVERIFY(yavaslar.back());
            yavaslar.back()->write(bas);
            yavaslar.back()->waitForBytesWritten(1000);
        }
        // Gives the server time to accept all four before the good request is timed.
        QTest::qWait(300);
        QElapsedTimer iyi;
        iyi.start();
        QCOMPARE(ham(port, kIpIstegi).govde, QByteArray("127.0.0.1"));
        QVERIFY2(iyi.elapsed() < 3000, QByteArray::number(iyi.elapsed()).constData());

        // Drip a byte every 100 ms into every slow connection until the server has closed them all.
        qint64 kesildi = -1;
        // Capped at 15 s. Each pass drains what the server sent so that a close is noticed, and
        // the loop records the time once no slow socket is still connected.
        while (t.elapsed() < 15000) {
            bool acik = false;
            for (auto &s : yavaslar) {
                if (s->state() != QAbstractSocket::ConnectedState)
                    continue;
                acik = true;
                if (!damla.isEmpty()) {
                    s->write(damla);
                    s->flush();
                }
                s->waitForReadyRead(25);
                s->readAll();
            }
            if (!acik) {
                kesildi = t.elapsed();
                break;
            }
            QTest::qWait(100);
        }
        // The cut must come after about 1300 ms (the 1500 ms deadline less a timing margin) and
        // well before the 30 s idle timeout, so the drip did not keep the connections alive.
        QVERIFY2(kesildi >= 1300, QByteArray::number(kesildi).constData());
        QVERIFY2(kesildi < 8000, QByteArray::number(kesildi).constData());
        QCOMPARE(gidenSayisi(db.store()), 0);
        QCOMPARE(ham(port, kIpIstegi).govde, QByteArray("127.0.0.1"));
    }

    // Form posts are limited per address; GETs and other addresses are not affected.
    void postSiniri_data()
    {
        QTest::addColumn<QString>("yol");
        QTest::addColumn<int>("durum"); // the answer of a post within the limit
        // The short body "id=ABC&carino=1" is answered 400 by the form and 403 by the payment
        // page. Either way, the post counts against the limit.
        QTest::newRow("request form") << QStringLiteral("/formmailgonder.aspx") << 400;
        QTest::newRow("payment page") << QStringLiteral("/tarvokart.html") << 403;
    }
    void postSiniri()
    {
        QFETCH(QString, yol);
        QFETCH(int, durum);
        testsupport::GeciciVeritabani db;
        WebSecenekleri sec;
        sec.dakikadaPost = 3;
        std::mutex kilit;
        QStringList gunluk;
        // The log callback is guarded by a mutex, so lines coming from other threads cannot race
        // the test's read of gunluk.
        WebSitesi web(db.store(), QString(), [&](const QString &satir) {
            const std::lock_guard<std::mutex> l(kilit);
            gunluk << satir;
        }, sec);
        const quint16 port = web.dinle(QHostAddress::LocalHost, 0);
        QVERIFY(port > 0);
        const QByteArray post = formPostu(yol, QByteArrayLiteral("id=ABC&carino=1"));
        // Three posts use up the allowance of dakikadaPost = 3, even though each one was refused.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ham(port, post).durum, durum);
        // With a body of some size too: the client gets to read the answer.
        const HamCevap fazla = ham(port, formPostu(yol, "id=ABC&carino=1&mesaj=" + QByteArray(40 * 1024, 'm')));
        // The fourth post in the minute is answered 429, and its Retry-After of 60 matches the
        // per-minute window.
        QCOMPARE(fazla.durum, 429);
        QVERIFY(QString::fromUtf8(fazla.govde).contains(QStringLiteral("bir dakika sonra")));
        QVERIFY(fazla.basliklar.contains("Retry-After: 60"));
        // The full form from the same address is not stored either.
        QCOMPARE(ham(port, formPostu(QStringLiteral("/formmailgonder.aspx"), kTamIstek)).durum, 429);
        QCOMPARE(gidenSayisi(db.store()), 0);
        {
            // Logged once, not once per refused post.
            const std::lock_guard<std::mutex> l(kilit);
            QCOMPARE(gunluk.filter(QStringLiteral("posts a minute from 127.0.0.1")).size(), 1);
        }

        const QHostAddress baska(QStringLiteral("127.0.0.2"));
        QCOMPARE(ham(port, post, baska).durum, durum);
        QCOMPARE(ham(port, formPostu(QStringLiteral("/formmailgonder.aspx"), kTamIstek), baska).durum, 200);
        QCOMPARE(gidenSayisi(db.store()), 1);
        QCOMPARE(ham(port, kIpIstegi, baska).govde, QByteArray("127.0.0.2"));
        // Pages are still shown to the first address.
        QCOMPARE(ham(port, "GET " + yol.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n").durum,
                 200);
    }

    // An address holding its share of connections gets no more; others are served.
    void adresBasinaBaglanti()
    {
        testsupport::GeciciVeritabani db;
        WebSecenekleri sec;
        // Allows at most two open connections from one address.
        sec.adresBasinaBaglanti = 2;
        WebSitesi web(db.store(), QString(), {}, sec);
        const quint16 port = web.dinle(QHostAddress::LocalHost, 0);
        QVERIFY(port > 0);
        const QHostAddress adres(QStringLiteral("127.0.0.3"));
        auto bir = baglan(port, adres);
        auto iki = baglan(port, adres);
        QVERIFY(bir && iki);
        // Gives the server time to register both connections before the third attempt.
        QTest::qWait(200);
        QCOMPARE(ham(port, kIpIstegi, adres).durum, 0);
        QCOMPARE(ham(port, kIpIstegi).govde, QByteArray("127.0.0.1"));
        // Closing one of the two connections frees a slot for that address.
        bir.reset();
        QTest::qWait(200);
        QCOMPARE(ham(port, kIpIstegi, adres).govde, QByteArray("127.0.0.3"));

        // A second server does not share the port.
        WebSitesi ikinci(db.store(), QString());
        // Binding a second server to the same port fails, and dinle reports this as 0.
        QCOMPARE(ikinci.dinle(QHostAddress::LocalHost, port), quint16(0));

        // Stopping does not wait for the clients that hold connections open.
        QElapsedTimer t;
        t.start();
        web.durdur();
        QVERIFY2(t.elapsed() < 3000, QByteArray::number(t.elapsed()).constData());
        // After durdur, the held connection is closed by the server and the port no longer accepts
        // connections.
        QVERIFY(iki->state() == QAbstractSocket::UnconnectedState || iki->waitForDisconnected(2000));
        QTcpSocket yeni;
        yeni.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!yeni.waitForConnected(2000));
    }

    // On any address IPv4 clients are served too, and ip.php shows them in their IPv4 form.
    void tumAdresler()
    {
        testsupport::GeciciVeritabani db;
        WebSitesi web(db.store(), QString());
        // If listening on Any fails and the machine has no IPv6 interfaces, the test is skipped
        // instead of failed.
        const quint16 port = web.dinle(QHostAddress::Any, 0);
        if (port == 0 && !QFile::exists(QStringLiteral("/proc/net/if_inet6")))
            QSKIP("no IPv6 on this machine");
        QVERIFY(port > 0);
        QCOMPARE(ham(port, kIpIstegi).govde, QByteArray("127.0.0.1"));
    }

    // A large setup is sent from its file with its length; the signature beside it.
    void kurulumIndirme()
    {
        testsupport::GeciciVeritabani db;
        QTemporaryDir kurulum;
        // 50 MiB, large enough that the server has to stream the file from disk.
        const qint64 boyut = 50LL * 1024 * 1024;
        QFile setup(kurulum.filePath(QStringLiteral("KolvexSetup.exe")));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        QVERIFY(setup.resize(boyut)); // sparse: only the marks take room
        // Marks sit at the start, just past the middle, and at boyut - 9, so the nine-byte mark
        // ends exactly on the last byte.
        for (const qint64 yer : {qint64(0), boyut / 2 + 3, boyut - 9}) {
            QVERIFY(setup.seek(yer));
            setup.write("MZ-KOLVEX");
        }
        setup.close();
        WebSitesi web(db.store(), kurulum.path());
        const quint16 port = web.dinle(QHostAddress::LocalHost, 0);
        QVERIFY(port > 0);

        // The signature file is missing at first, giving 404. After it is written, its binary
        // bytes, including a NUL and 0xff, must come back exactly.
        QCOMPARE(ham(port, "GET /exe/KolvexSetup.exe.sig HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").durum, 404);
        QFile imza(kurulum.filePath(QStringLiteral("KolvexSetup.exe.sig")));
        QVERIFY(imza.open(QIODevice::WriteOnly));
        const QByteArray imzaBaytlari = QByteArray(64, '\x07') + QByteArray("\0\xff", 2);
        imza.write(imzaBaytlari);
        imza.close();
        const HamCevap sig = ham(port, "GET /exe/KolvexSetup.exe.sig HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QCOMPARE(sig.durum, 200);
        QCOMPARE(sig.govde, imzaBaytlari);

        auto s = baglan(port, QHostAddress::LocalHost);
        QVERIFY(s);
        s->write("GET /exe/KolvexSetup.exe HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QByteArray bas;
        // Reads until the blank line that ends the headers. Any body bytes that arrived with them
        // are kept in bas.
        while (!bas.contains("\r\n\r\n") && s->waitForReadyRead(10000))
            bas += s->readAll();
        const qsizetype son = bas.indexOf("\r\n\r\n");
        QVERIFY(son > 0);
        const QByteArray basliklar = bas.left(son);
        QVERIFY(basliklar.startsWith("HTTP/1.1 200"));
        QVERIFY(basliklar.contains(QByteArray("Content-Length: " + QByteArray::number(boyut))));
        QVERIFY(basliklar.contains("Content-Type: application/octet-stream"));
        QVERIFY(setup.open(QIODevice::ReadOnly));
        QByteArray gelen = bas.mid(son + 4);
        qint64 alinan = 0;
        bool ayni = true;
        // Compares what arrives against the file in blocks of at least 1 MiB, so memory stays
        // bounded. Once the server closes, the remainder is compared and the loop ends.
        for (;;) {
            if (gelen.size() >= 1 << 20 || s->state() != QAbstractSocket::ConnectedState) {
                ayni = ayni && setup.read(gelen.size()) == gelen;
                alinan += gelen.size();
                gelen.clear();
                if (s->state() != QAbstractSocket::ConnectedState && s->bytesAvailable() == 0)
                    break;
            }
            // Gives up after 10 s with no data while the connection is still open, so a stalled
            // transfer fails the size check instead of hanging.
            if (!s->waitForReadyRead(10000) && s->bytesAvailable() == 0 && s->state() == QAbstractSocket::ConnectedState)
                break;
            gelen += s->readAll();
        }
        QCOMPARE(alinan, boyut);
        QVERIFY(ayni);

        // A client that goes away in the middle of a download leaves the server serving.
        auto yarim = baglan(port, QHostAddress::LocalHost);
        QVERIFY(yarim);
        // No Connection: close is sent. The client aborts once the first bytes arrive, in the
        // middle of the 50 MiB transfer.
        yarim->write("GET /exe/KolvexSetup.exe HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(yarim->waitForReadyRead(10000));
        yarim->abort();
        QCOMPARE(ham(port, kIpIstegi).govde, QByteArray("127.0.0.1"));
    }
};

QTEST_MAIN(TestWebSide)
#include "tst_webside.moc"
