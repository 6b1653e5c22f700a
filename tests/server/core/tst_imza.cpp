// The setup signing commands: key pair files, the signature file, and their refusals.
#include "server/core/imza.h"
#include "platform/imza/imza.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Reads a whole file; a file that cannot be opened gives an empty array, so a comparison against
// it fails instead of throwing.
QByteArray oku(const QString &yol)
{
    QFile f(yol);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates and writes the file, then sets its permissions. The default is owner read and write
// only (0600). A QVERIFY failure here returns from this helper only, and the failure is still
// recorded for the running test.
void yaz(const QString &yol, const QByteArray &icerik, QFile::Permissions izin = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile f(yol);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(icerik);
    f.close();
    QVERIFY(f.setPermissions(izin));
}

// Returns only the permission bits (st_mode masked with 0777), for example 0600 for an owner-only
// file, or -1 when stat fails.
int kip(const QString &yol)
{
    struct stat st {};
    return ::stat(QFile::encodeName(yol).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Runs f and returns the text of the std::exception it throws, or an empty string when it returns
// normally. refusals needs the message to contain the expected fragment, so a call that does not
// throw fails there.
QString hataMetni(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

// Every test shares one temporary directory that lives as long as the test object; refusals
// rewrites its fixture files on every row.
class TestSunucuImza : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString yol(const char *ad) const { return m_dir.filePath(QString::fromUtf8(ad)); }

private Q_SLOTS:
    // A new pair: the private key only for its owner, the printed line is the public key the
    // clients configure, and a signed file verifies with it (and fails once a byte changes).
    void keyPairThenSign()
    {
        // new-signing-key takes both output paths from the argument list, and the key argument
        // stays empty.
        const QString cikti = server::imza::komut({"new-signing-key", yol("ozel.pem"), yol("acik.pem")}, {});
        QCOMPARE(kip(yol("ozel.pem")), 0600);
        // Only the group and other bits are compared: both must be read-only (0044), while the
        // owner bits are not checked.
        QCOMPARE(kip(yol("acik.pem")) & 0077, 0044);
        const qsizetype i = cikti.indexOf(QStringLiteral("imzaanahtari="));
        QVERIFY2(i >= 0, qPrintable(cikti));
        // Skips the 13 characters of "imzaanahtari=" and decodes the rest of the output after
        // trimming.
        const QByteArray anahtar = imza::acikAnahtarCoz(cikti.mid(i + 13).trimmed().toLatin1());
        QCOMPARE(anahtar.size(), imza::kAcikAnahtarBoyu);
        // The printed key, the public key file and the key derived from the private file must all
        // be the same bytes.
        QCOMPARE(imza::acikAnahtarCoz(oku(yol("acik.pem"))), anahtar);
        QCOMPARE(imza::acikAnahtarVer(oku(yol("ozel.pem"))), anahtar);

        // 9 bytes repeated 5000 times gives a 45000-byte setup.
        const QByteArray kurulum = QByteArray("MZ setup ").repeated(5000);
        yaz(yol("KolvexSetup.exe"), kurulum);
        // The signature is written next to the setup, with ".sig" appended to its name.
        server::imza::komut({"sign-setup", yol("KolvexSetup.exe")}, yol("ozel.pem"));
        const QByteArray sig = oku(yol("KolvexSetup.exe.sig"));
        QCOMPARE(sig.size(), imza::kImzaBoyu);
        QVERIFY(imza::dogrula(anahtar, kurulum, sig));
        QByteArray bozuk = kurulum;
        // Changing the single byte at index 7 must be enough to make verification fail.
        bozuk[7] = 'X';
        QVERIFY(!imza::dogrula(anahtar, bozuk, sig));

        // Signing again replaces the old signature.
        yaz(yol("KolvexSetup.exe"), bozuk);
        // After the content changes, signing again must overwrite the .sig file so that it
        // verifies the new content.
        server::imza::komut({"sign-setup", yol("KolvexSetup.exe")}, yol("ozel.pem"));
        QVERIFY(imza::dogrula(anahtar, bozuk, oku(yol("KolvexSetup.exe.sig"))));
    }

    // Each row holds the command arguments, the key path (empty for none) and a fragment the error
    // message must contain.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("anahtar");
        QTest::addColumn<QString>("hata");
        // var.pem already exists (refusals writes it), so generating into it must fail and leave
        // its content alone.
        QTest::newRow("key never overwritten")
            << QStringList{"new-signing-key", yol("var.pem"), yol("yeni-acik.pem")} << "" << "exists already";
        // A valid private key whose mode also has other-read (0604) must be refused before it is
        // used.
        QTest::newRow("key open to others") << QStringList{"sign-setup", yol("dosya.exe")} << yol("acik-izinli.pem")
                                            << "open to group or others";
        QTest::newRow("missing key") << QStringList{"sign-setup", yol("dosya.exe")} << yol("yok.pem")
                                     << "cannot read the signing key";
        // sadece-acik.pem holds only the public half of the pair.
        QTest::newRow("public key as signing key") << QStringList{"sign-setup", yol("dosya.exe")} << yol("sadece-acik.pem")
                                                   << "cannot sign";
        QTest::newRow("empty setup") << QStringList{"sign-setup", yol("bos.exe")} << yol("gecerli.pem") << "is empty";
        QTest::newRow("missing setup") << QStringList{"sign-setup", yol("olmayan.exe")} << yol("gecerli.pem")
                                       << "cannot read";
        QTest::newRow("no --signing-key") << QStringList{"sign-setup", yol("dosya.exe")} << "" << "usage";
        QTest::newRow("one path only") << QStringList{"new-signing-key", yol("tek.pem")} << "" << "usage";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, anahtar);
        QFETCH(QString, hata);
        // A fresh pair and fresh fixture files are made for each row, so no row depends on what an
        // earlier row left behind.
        const imza::AnahtarCifti cift = imza::yeniAnahtarCifti();
        yaz(yol("var.pem"), "eski anahtar");
        yaz(yol("acik-izinli.pem"), cift.ozelPem, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        yaz(yol("sadece-acik.pem"), cift.acikPem);
        yaz(yol("gecerli.pem"), cift.ozelPem);
        yaz(yol("dosya.exe"), "MZ");
        yaz(yol("bos.exe"), "");
        const QString metin = hataMetni([&] { server::imza::komut(args, anahtar); });
        QVERIFY2(metin.contains(hata), qPrintable(metin));
        // Whatever the refusal, nothing is created or changed: the existing key keeps its bytes,
        // and no new key or .sig file appears.
        QCOMPARE(oku(yol("var.pem")), QByteArray("eski anahtar"));
        QVERIFY(!QFile::exists(yol("yeni-acik.pem")) && !QFile::exists(yol("tek.pem")));
        QVERIFY(!QFile::exists(yol("dosya.exe.sig")) && !QFile::exists(yol("bos.exe.sig")));
    }
};

QTEST_GUILESS_MAIN(TestSunucuImza)
#include "tst_imza.moc"
