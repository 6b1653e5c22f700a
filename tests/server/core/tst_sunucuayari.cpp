// The settings file's text: what it gives the command line, and the line of each error.

#include "core/sunucuayari.h"

#include <QtTest>

using namespace server::ayar;

namespace {

// Key kinds handed to the parser: "demo" is a flag, "db", "port" and "smtp-from" take values, and
// any other key is unknown, which is why "threds" and "config" fail in the rows below.
SecenekTuru tur(const QString &k)
{
    if (k == QLatin1String("demo"))
        return SecenekTuru::Bayrak;
    if (k == QLatin1String("db") || k == QLatin1String("port") || k == QLatin1String("smtp-from"))
        return SecenekTuru::Degerli;
    return SecenekTuru::Bilinmiyor;
}

} // namespace

class TestSunucuAyari : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void metin_data()
    {
        QTest::addColumn<QByteArray>("metin");
        QTest::addColumn<QStringList>("argumanlar");
        // A row that parses gives the expected arguments; otherwise this holds the line of the
        // error, counted from 1 with blank and comment lines included, or 0 for an error about the
        // whole file.
        QTest::addColumn<int>("hataSatiri"); // -1: no error
        QTest::addColumn<QString>("hata");
        QTest::newRow("keys, comments, blanks")
            << QByteArray("# kolvex\n; eski\n\n   \ndb = /srv/kolvex.db\nport=9090\n  # girintili\n")
            << QStringList{"--db=/srv/kolvex.db", "--port=9090"} << -1 << "";
        QTest::newRow("empty") << QByteArray() << QStringList{} << -1 << "";
        // Five lines give three arguments: "yes", the bare key and "On" each add "--demo", while
        // "0" and "false" add nothing.
        QTest::newRow("flag forms") << QByteArray("demo = yes\ndemo\ndemo=On\ndemo = 0\ndemo = false\n")
                                    << QStringList{"--demo", "--demo", "--demo"} << -1 << "";
        // Only the first "=" splits key from value, so later "=" signs and inner blanks stay in
        // the value.
        QTest::newRow("value with = and blanks")
            << QByteArray("db = host=/run/postgresql dbname=kolvex\n")
            << QStringList{"--db=host=/run/postgresql dbname=kolvex"} << -1 << "";
        QTest::newRow("quoted value keeps blanks and #") << QByteArray("smtp-from = \" b2b#1@kolvex.test \"\n")
                                                         << QStringList{"--smtp-from= b2b#1@kolvex.test "} << -1 << "";
        QTest::newRow("BOM, CRLF, Turkish, no last newline")
            << QByteArray("\xEF\xBB\xBF" "db = /srv/şirket/kolvex.db\r\nport = 1\r\nsmtp-from = b2b@ışık.test")
            << QStringList{"--db=/srv/şirket/kolvex.db", "--port=1", "--smtp-from=b2b@ışık.test"} << -1 << "";
        QTest::newRow("unknown key") << QByteArray("db = x\n\nthreds = 4\n") << QStringList{} << 3 << "unknown key \"threds\"";
        QTest::newRow("the file names no file") << QByteArray("config = /etc/x\n") << QStringList{} << 1 << "unknown key";
        QTest::newRow("not a key") << QByteArray("port = 1\n--db = x\n") << QStringList{} << 2 << "not a key";
        // An upper case key is refused by its form, before its kind is looked up, so the message
        // is "not a key" and not "unknown key".
        QTest::newRow("upper case key") << QByteArray("DB = x\n") << QStringList{} << 1 << "not a key";
        QTest::newRow("no value") << QByteArray("db =\n") << QStringList{} << 1 << "needs a value";
        QTest::newRow("value key alone") << QByteArray("port\n") << QStringList{} << 1 << "needs a value";
        QTest::newRow("flag garbage") << QByteArray("demo = belki\n") << QStringList{} << 1 << "yes or no";
        QTest::newRow("half quoted") << QByteArray("db = \"x\n") << QStringList{} << 1 << "quoted";
        QTest::newRow("section") << QByteArray("# c\n[kolvex-server]\ndb = x\n") << QStringList{} << 2 << "sections";
        QTest::newRow("invalid UTF-8") << QByteArray("db = x\n\nport = \xff\xfe\n") << QStringList{} << 3 << "UTF-8";
        QTest::newRow("overlong UTF-8 form") << QByteArray("db = \xc0\xaf\n") << QStringList{} << 1 << "UTF-8";
        // The explicit length of 9 keeps the NUL byte and what follows it, which a plain C string
        // would cut off.
        QTest::newRow("NUL byte") << QByteArray("db = a\0b\n", 9) << QStringList{} << 1 << "control character";
        QTest::newRow("escape sequence") << QByteArray("port = 1\x1b[2J\n") << QStringList{} << 1 << "control character";
        QTest::newRow("overlong line") << QByteArray("db = x\n# " + QByteArray(5000, 'x') + "\n") << QStringList{} << 2
                                       << "longer than 4096";
        // One byte over the size limit; the size is checked for the whole text, so no line is
        // named.
        QTest::newRow("too large") << QByteArray(kEnBuyukDosya + 1, '\n') << QStringList{} << 0 << "larger than 1 MiB";
    }
    void metin()
    {
        QFETCH(QByteArray, metin);
        QFETCH(QStringList, argumanlar);
        QFETCH(int, hataSatiri);
        QFETCH(QString, hata);
        const Sonuc s = ayarMetniniCoz(metin, tur);
        if (hataSatiri < 0) {
            // On an unexpected failure, the parser's message is printed with the test's result.
            QVERIFY2(s.gecerli(), qPrintable(s.hata));
            QCOMPARE(s.argumanlar, argumanlar);
        } else {
            QVERIFY(!s.gecerli());
            QCOMPARE(s.hataSatiri, hataSatiri);
            QVERIFY2(s.hata.contains(hata), qPrintable(s.hata));
            // Only errors tied to a line begin with "line N: "; a line of 0 skips this check.
            if (hataSatiri > 0)
                QVERIFY2(s.hata.startsWith(QStringLiteral("line %1: ").arg(hataSatiri)), qPrintable(s.hata));
        }
    }
};

QTEST_GUILESS_MAIN(TestSunucuAyari)
#include "tst_sunucuayari.moc"
