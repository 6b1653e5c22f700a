/*
 * Tests the virtual POS page: the payment address it builds, the choice between the embedded web
 * engine and an external Chrome, and the case where the balance cannot be read. Sayfa owns a
 * TSanalPosSayfasi, and donus counts the page's calls to go back to the stock list. initTestCase
 * sets a global web address. cleanup restores HOME and the embedded browser version after every
 * test, because tarayici changes both.
 */
#include "content/tformistekyeni.h"
#include "content/tsanalpossayfasi.h"
#include "icerikortami.h"

#include "platform/services/recorder.h"
#include "session/kimlik.h"
#include "session/kurulum.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

class TestSanalPos : public QObject {
    Q_OBJECT

    struct Sayfa {
        explicit Sayfa(IcerikOrtami &o)
        {
            TSanalPosBaglam b{o.bagc, o.sbilgi};
            // The callback captures this, so moving a Sayfa would leave it counting on the
            // moved-from object.
            b.stokListesineDon = [this] { ++donus; };
            sayfa = std::make_unique<TSanalPosSayfasi>(b);
        }
        std::unique_ptr<TSanalPosSayfasi> sayfa;
        int donus = 0;
    };

    QByteArray m_home;

private Q_SLOTS:
    void initTestCase()
    {
        m_home = qgetenv("HOME");
        Kurulum k;
        k.webAdresi = QStringLiteral("http://127.0.0.1:8080/");
        setKurulum(k);
    }
    void cleanup()
    {
        qputenv("HOME", m_home);
        setEmbeddedBrowserVersion(0);
    }

    // Each row puts characters that a query string reserves, or non-ASCII letters, into the
    // company or balance. The test expects both values back unchanged after full decoding.
    void adres_data()
    {
        QTest::addColumn<QString>("firma");
        QTest::addColumn<QString>("bakiye");
        QTest::newRow("plain") << QStringLiteral("ACME") << QStringLiteral("1.500,00");
        QTest::newRow("ampersand and blank") << QStringLiteral("A&B Oto") << QStringLiteral("1.500,00 (B)");
        QTest::newRow("equals") << QStringLiteral("x=y Ltd") << QStringLiteral("0,00");
        QTest::newRow("hash") << QStringLiteral("Oto #1") << QStringLiteral("-12,50 (A)");
        QTest::newRow("plus and percent") << QStringLiteral("a+b %20") << QStringLiteral("+5");
        QTest::newRow("Turkish letters") << QStringLiteral("ÇELİK ŞİRKETİ") << QStringLiteral("1.500,00");
    }
    void adres()
    {
        QFETCH(QString, firma);
        QFETCH(QString, bakiye);
        // The arguments are the base address, customer number 120, company and balance. The keys
        // must come out as carino, sube=MERKEZ, firmasi and bakiye, in that order.
        const QUrl url = SanalPosAdresi(QStringLiteral("http://127.0.0.1:8080/"), 120, firma, bakiye);
        QVERIFY(url.isValid());
        QCOMPARE(url.path(), QStringLiteral("/tarvokart.html"));
        // A real URL parser gets exactly the texts, the keys in their order.
        const QUrlQuery q(url);
        QCOMPARE(q.queryItems(QUrl::FullyDecoded),
                 (QList<std::pair<QString, QString>>{{"carino", "120"}, {"sube", "MERKEZ"}, {"firmasi", firma}, {"bakiye", bakiye}}));
        // For a plain name, the dots and the comma of 1.500,00 stay unencoded in the address text.
        if (firma == QStringLiteral("ACME"))
            QVERIFY(url.toString().endsWith(
                QStringLiteral("tarvokart.html?carino=120&sube=MERKEZ&firmasi=ACME&bakiye=1.500,00")));
    }

    void istekFormuAdresi()
    {
        const QUrl url(IstekFormuAdresi(QStringLiteral("AB&C=1 #2+")));
        // The ID's reserved characters must come back whole from the id key, and carino is 0.
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded), QStringLiteral("AB&C=1 #2+"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("carino")), QStringLiteral("0"));
    }

    // Without an embedded engine: Chrome gets the encoded address; without Chrome, the warning.
    void tarayici()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        // No embedded engine, and HOME is an empty temporary directory, so no Chrome is found
        // under the home directory. A Chrome found elsewhere on the system skips the test.
        setEmbeddedBrowserVersion(0);
        QTemporaryDir ev;
        qputenv("HOME", QFile::encodeName(ev.path()));
        Sayfa s(o);
        if (!ChromeYoluVer().isEmpty())
            QSKIP("this system has a Chrome program");
        s.sayfa->ssShow();
        QCOMPARE(kayit.shown().size(), 1);
        QCOMPARE(kayit.shown().first().text,
                 QStringLiteral("Sisteminiz Güvenli Değil\r\nÖdeme Alamıyoruz !\r\nLütfen Windows'u güncelleyiniz"));
        // The warning box is shown, and donus staying 0 means the page does not return to the
        // stock list.
        QCOMPARE(s.donus, 0); // the tab stays

        // An empty file at this path under the temporary HOME is enough for the page to pick it as
        // Chrome.
        const QString chrome = ev.path() + QStringLiteral("/.local/bin/google-chrome");
        QVERIFY(QDir().mkpath(QFileInfo(chrome).absolutePath()));
        QFile f(chrome);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        o.sbilgi.CariAdi = QStringLiteral("A&B Oto");
        s.sayfa->ssShow();
        QCOMPARE(kayit.startedProcesses().size(), 1);
        const QStringList args = kayit.startedProcesses().first();
        // Three arguments: the Chrome path, --start-maximized, and the encoded address. The
        // address must equal the one the page reports.
        QCOMPARE(args.size(), 3);
        QCOMPARE(args[0], chrome);
        QCOMPARE(args[1], QStringLiteral("--start-maximized"));
        QCOMPARE(QUrlQuery(QUrl(args[2])).queryItemValue(QStringLiteral("firmasi"), QUrl::FullyDecoded),
                 QStringLiteral("A&B Oto"));
        QCOMPARE(QUrl(args[2]), s.sayfa->adres());
    }

    void gomulu()
    {
        if (!WebMotoruVar())
            QSKIP("built without the web engine");
        services::Recorder kayit;
        IcerikOrtami o;
        // A nonzero embedded version such as 102 opens the page inside the program: no box and no
        // started process.
        setEmbeddedBrowserVersion(102);
        Sayfa s(o);
        s.sayfa->ssShow();
        QVERIFY(kayit.shown().isEmpty());
        QVERIFY(kayit.startedProcesses().isEmpty());
        QCOMPARE(QUrlQuery(s.sayfa->adres()).queryItemValue(QStringLiteral("carino")), QString::number(o.sbilgi.CARINO));
    }

    void bakiyeAlinamaz()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        // CariDurumVer fails on the server. The page shows the connection box, returns to the
        // stock list once and keeps no address.
        o.sunucu.hataVer(QStringLiteral("CariDurumVer"), QStringLiteral("veritabanı hatası"));
        Sayfa s(o);
        s.sayfa->ssShow();
        QCOMPARE(kayit.shown().size(), 1);
        QCOMPARE(kayit.shown().first().text, QStringLiteral("Bağlantı Hatası \r\nLütfen Sonra Tekrar Deneyiniz !"));
        QCOMPARE(s.donus, 1);
        QVERIFY(s.sayfa->adres().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Kept before QApplication's construction, as in the request-form test.
    WebMotoruHazirla();
    QApplication app(argc, argv);
    TestSanalPos t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_sanalpos.moc"
