/*
 * Exercises TIniDosyasi, an INI file object that is built from a path, read through ReadString and
 * ReadBool, and changed with WriteString and WriteBool, with nothing reaching disk until Kaydet is
 * called with the permissions to apply. Each test works in a fresh QTemporaryDir. It then checks
 * the exact bytes on disk, the file mode through stat, or what a second instance reads back.
 * Together they pin down CRLF output, writing in UTF-8, section lookup that ignores case, keeping
 * unrelated lines, reading older code pages and a byte-order mark, and reporting failure through
 * an error string.
 */
#include "session/tinidosyasi.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Reads the whole file as raw bytes so tests can compare exact encoding and line endings; a file
// that cannot be opened yields an empty array.
QByteArray oku(const QString &yol)
{
    QFile f(yol);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On a failed open, QVERIFY records the failure and returns from this helper only, so the calling
// test keeps running.
void yaz(const QString &yol, const QByteArray &icerik)
{
    QFile f(yol);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(icerik);
}

// Returns only the permission bits (mask 0777), so the file-type bits of st_mode stay out of the
// comparison, and -1 when stat fails, for example on a missing file.
int kip(const QString &yol)
{
    struct stat st {};
    return ::stat(QFile::encodeName(yol).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

class TestIniDosyasi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Keys and values are written literally as UTF-8, also the Turkish key, and read back the same.
    void literalRoundTrip()
    {
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("ayar.ini"));
        TIniDosyasi ini(yol);
        // A missing file makes varmi false, but the object is still usable: writes collect in
        // memory until Kaydet.
        QVERIFY(!ini.varmi());
        ini.WriteString(QStringLiteral("kullanici"), QStringLiteral("isim"), QStringLiteral("ÇAĞRI ŞEN"));
        ini.WriteString(QStringLiteral("kullanici"), QStringLiteral("sifre"), QStringLiteral(" A=B;\"C\" "));
        // WriteBool stores false as 0, as the expected bytes below show.
        ini.WriteBool(QStringLiteral("kullanici"), QStringLiteral("hatırla"), false);
        QVERIFY(ini.Kaydet(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The section header comes first, then the keys in the order written, each line ending in
        // CRLF. The value with spaces, '=', ';' and quotes is written verbatim with no quoting or
        // trimming, and non-ASCII text is written as UTF-8.
        QCOMPARE(oku(yol), QByteArray("[kullanici]\r\nisim=\xC3\x87" "A\xC4\x9eRI \xC5\x9e" "EN\r\nsifre= A=B;\"C\" \r\n"
                                      "hat\xC4\xb1rla=0\r\n"));

        const TIniDosyasi geri(yol);
        QVERIFY(geri.varmi());
        // The section name is given in upper case and is still found, so section lookup ignores
        // case.
        QCOMPARE(geri.ReadString(QStringLiteral("KULLANICI"), QStringLiteral("isim")), QStringLiteral("ÇAĞRI ŞEN"));
        QCOMPARE(geri.ReadString(QStringLiteral("kullanici"), QStringLiteral("sifre")), QStringLiteral(" A=B;\"C\" "));
        QCOMPARE(geri.ReadBool(QStringLiteral("kullanici"), QStringLiteral("hatırla"), true), false);
        // A missing key returns the default that was passed in.
        QCOMPARE(geri.ReadString(QStringLiteral("kullanici"), QStringLiteral("yok"), QStringLiteral("d")), QStringLiteral("d"));
    }

    // The password is in the file: it is created for the owner only, and an existing file that
    // others could read is replaced by one that they cannot.
    void ownerOnly_data()
    {
        // once is the mode of a file that exists beforehand, or -1 when there is none.
        QTest::addColumn<int>("once");
        QTest::newRow("new file") << -1;
        QTest::newRow("was 0644") << 0644;
        QTest::newRow("was 0666") << 0666;
    }
    void ownerOnly()
    {
        QFETCH(int, once);
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("ayar.ini"));
        if (once >= 0) {
            yaz(yol, "[kullanici]\r\nisim=ESKI\r\n");
            // chmod runs after the write so the old file really has the wider mode when Kaydet
            // runs.
            QCOMPARE(::chmod(QFile::encodeName(yol).constData(), mode_t(once)), 0);
        }
        TIniDosyasi ini(yol);
        ini.WriteString(QStringLiteral("kullanici"), QStringLiteral("sifre"), QStringLiteral("GIZLI"));
        QVERIFY(ini.Kaydet(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Whatever the earlier mode was, the saved file ends up exactly 0600, the owner read and
        // write bits passed to Kaydet.
        QCOMPARE(kip(yol), 0600);
        // A fresh instance reads the replaced file, which proves it holds the new value.
        QCOMPARE(TIniDosyasi(yol).ReadString(QStringLiteral("kullanici"), QStringLiteral("sifre")), QStringLiteral("GIZLI"));
    }

    // Lines of other sections, comments and unknown keys survive an update in place.
    void keepsOtherLines()
    {
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("ayar.ini"));
        // The input uses LF endings, a comment line, a section and key in different case, and
        // blank lines between sections.
        yaz(yol, "; not\n[diger]\nx=1\n\n[Kullanici]\nISIM=ESKI\nrenk=mavi\n\n[son]\ny=2\n");
        TIniDosyasi ini(yol);
        ini.WriteString(QStringLiteral("kullanici"), QStringLiteral("isim"), QStringLiteral("YENI"));
        ini.WriteString(QStringLiteral("kullanici"), QStringLiteral("sifre"), QStringLiteral("S"));
        // This value contains CR LF. The expected output shows each of the two characters turned
        // into a space, so the value stays on one line.
        ini.WriteString(QStringLiteral("ucuncu"), QStringLiteral("z"), QStringLiteral("a\r\nb"));
        QVERIFY(ini.Kaydet(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // ISIM is rewritten in place under the key as passed. The new key sifre goes at the end of
        // its own section, before the blank line. The new section ucuncu is added at the end of
        // the file, and every line gets CRLF.
        QCOMPARE(oku(yol), QByteArray("; not\r\n[diger]\r\nx=1\r\n\r\n[Kullanici]\r\nisim=YENI\r\nrenk=mavi\r\nsifre=S\r\n\r\n"
                                      "[son]\r\ny=2\r\n[ucuncu]\r\nz=a  b\r\n"));
    }

    // Files of the old program are in the Windows-1254 code page; a byte-order mark is skipped.
    void readsOldEncodings_data()
    {
        QTest::addColumn<QByteArray>("icerik");
        QTest::addColumn<QString>("isim");
        QTest::addColumn<bool>("hatirla");
        // Bytes that are not valid UTF-8 are read in the Windows-1254 code page, for both the
        // value and the key name.
        QTest::newRow("cp1254") << QByteArray("[kullanici]\r\nisim=\xDD\xDE\xD0\xC7\r\nhat\xFDrla=0\r\n")
                                << QStringLiteral("İŞĞÇ") << false;
        // The leading byte-order mark must not become part of the first section name.
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[kullanici]\nisim=\xC4\xB0Z\nhat\xC4\xb1rla=1\n")
                                   << QStringLiteral("İZ") << true;
        // A bool value that is not a number falls back to the default true passed to ReadBool
        // below.
        QTest::newRow("not a number") << QByteArray("[kullanici]\nisim=A\nhat\xC4\xb1rla=evet\n") << QStringLiteral("A") << true;
        // A key above any section header does not belong to kullanici, so the string comes back
        // empty and the bool is the default.
        QTest::newRow("no section") << QByteArray("isim=A\n") << QString() << true;
    }
    void readsOldEncodings()
    {
        QFETCH(QByteArray, icerik);
        QFETCH(QString, isim);
        QFETCH(bool, hatirla);
        QTemporaryDir dir;
        const QString yol = dir.filePath(QStringLiteral("ayar.ini"));
        yaz(yol, icerik);
        const TIniDosyasi ini(yol);
        QCOMPARE(ini.ReadString(QStringLiteral("kullanici"), QStringLiteral("isim")), isim);
        QCOMPARE(ini.ReadBool(QStringLiteral("kullanici"), QStringLiteral("hatırla"), true), hatirla);
    }

    void unwritableFolderFails()
    {
        // No directory can be created under /proc, so saving here must fail.
        TIniDosyasi ini(QStringLiteral("/proc/kolvex-yok/ayar.ini"));
        ini.WriteString(QStringLiteral("kullanici"), QStringLiteral("isim"), QStringLiteral("A"));
        QString hata;
        QVERIFY(!ini.Kaydet(QFileDevice::ReadOwner | QFileDevice::WriteOwner, &hata));
        // The failure must come with a non-empty message in the optional out-parameter.
        QVERIFY(!hata.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIniDosyasi)
#include "tst_inidosyasi.moc"
