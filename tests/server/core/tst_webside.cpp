#include "support/veriinsasi.h"

#include "core/webside.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

using namespace server;

class TestWebSide : public QObject {
    Q_OBJECT

    QByteArray istek(quint16 port, const QString &path, const QByteArray &post, int *status)
    {
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        req.setTransferTimeout(10000);
        QNetworkReply *r;
        if (post.isNull()) {
            r = nam.get(req);
        } else {
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
            r = nam.post(req, post);
        }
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
        const quint16 port = web.dinle(QHostAddress::LocalHost, 0);
        QVERIFY(port > 0);
        int status = 0;
        QCOMPARE(istek(port, QStringLiteral("/ip.php"), {}, &status), QByteArray("127.0.0.1"));

        istek(port, QStringLiteral("/exe/KolvexSetup.exe"), {}, &status);
        QCOMPARE(status, 404);
        QFile setup(kurulum.filePath(QStringLiteral("KolvexSetup.exe")));
        QVERIFY(setup.open(QIODevice::WriteOnly));
        setup.write("MZ-setup");
        setup.close();
        QCOMPARE(istek(port, QStringLiteral("/exe/KolvexSetup.exe"), {}, &status), QByteArray("MZ-setup"));
        QCOMPARE(status, 200);

        const QString pay = QString::fromUtf8(
            istek(port, QStringLiteral("/tarvokart.html?carino=120&sube=MERKEZ&firmasi=ACME%20%3Cb%3E&bakiye=1.500,00"), {},
                  &status));
        QVERIFY(pay.contains(QStringLiteral("<b>120</b>")));
        QVERIFY(pay.contains(QStringLiteral("ACME &lt;b&gt;")));
        QVERIFY(pay.contains(QStringLiteral("1.500,00")));

        const QString form = QString::fromUtf8(
            istek(port, QStringLiteral("/formmailgonder.aspx?carino=0&kullanici=%20&id=ABC"), {}, &status));
        QVERIFY(form.contains(QStringLiteral("ABC")));
        istek(port, QStringLiteral("/formmailgonder.aspx"), QByteArrayLiteral("id=ABC&firmaadi=Acme"), &status);
        QCOMPARE(status, 400);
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
        db.store().transaction([](QSqlDatabase &d) { run(d, QStringLiteral("DROP TABLE giden_kutusu")); });
        int status = 0;
        const QString cevap = QString::fromUtf8(
            istek(port, QStringLiteral("/formmailgonder.aspx"),
                  QByteArrayLiteral("id=ABC&firmaadi=F&adres1=A&ilce=B&sehir=C&telefon=1&yetkili=Y&kullaniciadi=K&mail=m"),
                  &status));
        QCOMPARE(status, 500);
        QVERIFY(cevap.contains(QStringLiteral("daha sonra")));
        QVERIFY(!cevap.contains(QStringLiteral("giden_kutusu")));
        QCOMPARE(istek(port, QStringLiteral("/ip.php"), {}, &status), QByteArray("127.0.0.1"));
    }
};

QTEST_MAIN(TestWebSide)
#include "tst_webside.moc"
