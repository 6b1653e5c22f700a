/*
 * Tests Kurulum, the setup values (server host and port, web address, download server, external IP
 * address, signing key) read from INI files and command-line options. dosyadanOku and
 * argumanlardanOku each overwrite only the keys they find with valid values, so calling them in
 * turn layers one source over the next. yukle does this over a list of files and then the options,
 * and dosyalar lists the standard file places. A default-constructed Kurulum supplies the expected
 * value for anything left unset.
 */
#include "session/kimlik.h"
#include "session/kurulum.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the path whether or not the write succeeded.
QString yaz(const QTemporaryDir &dir, const QString &ad, const QByteArray &metin)
{
    QFile f(dir.filePath(ad));
    if (f.open(QIODevice::WriteOnly))
        f.write(metin);
    return f.fileName();
}

} // namespace

class TestKurulum : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("web");
        QTest::addColumn<bool>("error");
        // A default Kurulum gives the expected values for keys that an argument list leaves unset.
        const Kurulum d;
        QTest::newRow("defaults") << QStringList{} << d.sunucuHost << 9090 << d.webAdresi << false;
        QTest::newRow("host") << QStringList{"--sunucu", "b2b.example.com"} << "b2b.example.com" << 9090 << d.webAdresi << false;
        // The --option=value form is accepted, and a port after ':' replaces 9090.
        QTest::newRow("host:port") << QStringList{"--sunucu=10.0.0.5:9190"} << "10.0.0.5" << 9190 << d.webAdresi << false;
        // An IPv6 host is written in brackets, and the stored host drops them.
        QTest::newRow("v6") << QStringList{"--sunucu", "[::1]:9091"} << "::1" << 9091 << d.webAdresi << false;
        // A web address without a trailing slash gets one.
        QTest::newRow("web gets slash") << QStringList{"--web", "https://www.example.com"} << d.sunucuHost << 9090
                                        << "https://www.example.com/" << false;
        // 99999 is above the 16-bit port range. An error is returned and the host stays at its
        // default too.
        QTest::newRow("bad port") << QStringList{"--sunucu", "h:99999"} << d.sunucuHost << 9090 << d.webAdresi << true;
        // ftp:/x is rejected as a web address, so the default stays.
        QTest::newRow("bad web") << QStringList{"--web", "ftp:/x"} << d.sunucuHost << 9090 << d.webAdresi << true;
        // Options it does not know, such as -platform, are left alone without an error.
        QTest::newRow("unknown left alone") << QStringList{"-platform", "offscreen"} << d.sunucuHost << 9090 << d.webAdresi << false;
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, web);
        QFETCH(bool, error);
        Kurulum k;
        // argumanlardanOku returns an error text, which is empty on success.
        QCOMPARE(!k.argumanlardanOku(args).isEmpty(), error);
        QCOMPARE(k.sunucuHost, host);
        QCOMPARE(k.sunucuPort, port);
        QCOMPARE(k.webAdresi, web);
    }

    void fileThenOptions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kurulum.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // disip holds a value that is not a URL.
        f.write("[kurulum]\nsunucu=srv.local:9000\nweb=http://www.kolvex.local\ndisip=not a url\n");
        f.close();
        Kurulum k;
        k.dosyadanOku(path);
        QCOMPARE(k.sunucuHost, QStringLiteral("srv.local"));
        QCOMPARE(k.sunucuPort, 9000);
        QCOMPARE(k.webAdresi, QStringLiteral("http://www.kolvex.local/"));
        // webHost is the host part of the web address.
        QCOMPARE(k.webHost(), QStringLiteral("www.kolvex.local"));
        QCOMPARE(k.disIpAdresi, Kurulum().disIpAdresi); // a broken value keeps the default
        // Options read after the file override what the file set.
        k.argumanlardanOku({"--sunucu", "other"});
        QCOMPARE(k.sunucuHost, QStringLiteral("other"));
        // Neither the file nor the options gave a signing key, so it stays empty.
        QVERIFY(k.imzaAnahtari.isEmpty());
    }

    // The signing key is taken as written (also one that does not decode: the download then
    // fails instead of going unchecked); a later file without the key keeps it.
    void signingKey()
    {
        QTemporaryDir dir;
        const QString program = yaz(dir, QStringLiteral("program.ini"),
                                    "[kurulum]\nimzaanahtari = Vb+0z/9X5N1vq8Jd2nW0H5xqz8Gm6q0Q4JMd1R0fA2E=\n");
        // An empty imzaanahtari counts as not set.
        const QString kullanici = yaz(dir, QStringLiteral("kullanici.ini"), "[kurulum]\nweb=http://w.local\nimzaanahtari=\n");
        Kurulum k;
        k.dosyadanOku(program);
        // Spaces around '=' are not part of the stored value.
        QCOMPARE(k.imzaAnahtari, QStringLiteral("Vb+0z/9X5N1vq8Jd2nW0H5xqz8Gm6q0Q4JMd1R0fA2E="));
        k.dosyadanOku(kullanici);
        QCOMPARE(k.imzaAnahtari, QStringLiteral("Vb+0z/9X5N1vq8Jd2nW0H5xqz8Gm6q0Q4JMd1R0fA2E="));
        k.dosyadanOku(yaz(dir, QStringLiteral("bozuk.ini"), "[kurulum]\nimzaanahtari=not a key\n"));
        // The value is stored as written, with no check.
        QCOMPARE(k.imzaAnahtari, QStringLiteral("not a key"));
    }

    // The computer's file, then the program's, then the user's, then the options: each key from
    // the last place that sets it; a missing file changes nothing.
    void layers()
    {
        const QStringList places = Kurulum::dosyalar();
        QCOMPARE(places.size(), 3);
        // The first place is the system config directory fixed at build time, and the last is
        // inside the user's settings folder.
        QCOMPARE(places.first(), QStringLiteral(KOLVEX_SYSCONFDIR "/kurulum.ini"));
        QVERIFY(places.last().startsWith(AyarKlasoru() + u'/'));

        QTemporaryDir dir;
        // The second entry names a file that does not exist, and yukle must skip it.
        const QStringList files{
            yaz(dir, QStringLiteral("sistem.ini"), "; the computer's\n[kurulum]\nsunucu=sistem.local\nweb=http://sistem.local\n"
                                              "indirme=http://indir.sistem.local\ndisip=http://ip.sistem.local/ip.php\n"),
            dir.filePath(QStringLiteral("yok.ini")),
            yaz(dir, QStringLiteral("kullanici.ini"), "[kurulum]\nsunucu=kullanici.local:9191\n")};
        QString error;
        // Order of layers: the system file, the missing file, the user file, then the --disip
        // option.
        const Kurulum k = Kurulum::yukle(files, {QStringLiteral("--disip"), QStringLiteral("http://ip.local/")}, &error);
        QVERIFY(error.isEmpty());
        // sunucu from the user file replaces the system file's value, and its port applies too.
        QCOMPARE(k.sunucuHost, QStringLiteral("kullanici.local"));
        QCOMPARE(k.sunucuPort, 9191);
        // Keys the user file lacks keep the system file's values. The web address gains its
        // trailing slash.
        QCOMPARE(k.webAdresi, QStringLiteral("http://sistem.local/"));
        // Unlike the web address, the download server gets no trailing slash added.
        QCOMPARE(k.indirmeSunucusu, QStringLiteral("http://indir.sistem.local"));
        // The option beats every file.
        QCOMPARE(k.disIpAdresi, QStringLiteral("http://ip.local/"));
    }
};

QTEST_GUILESS_MAIN(TestKurulum)
#include "tst_kurulum.moc"
