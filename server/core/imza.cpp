/*
 * Carries out the two admin commands behind signing the setup download: creating a key pair and
 * signing a file with its private half. komut picks the command from the first argument and checks
 * its arguments, then calls anahtarCiftiYaz or kurulumuImzala. Every failure ends in hata, which
 * throws std::runtime_error with a message fit to print. Key files are created exclusively with
 * their final mode, and removed again if a later step fails. The signature goes through QSaveFile,
 * so FILE.sig appears only once it is complete.
 */
#include "imza.h"

#include "platform/imza/imza.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace server::imza {

namespace {

// Being [[noreturn]] lets callers such as komut end on a call to hata without a return statement.
[[noreturn]] void hata(const QString &metin) { throw std::runtime_error(metin.toStdString()); }

// Creates the file (never over an existing one) with the given mode from the start.
void yeniDosyaYaz(const QString &yol, const QByteArray &icerik, mode_t kip)
{
    const QByteArray yerel = QFile::encodeName(yol);
    // O_EXCL makes the call fail if anything already exists at the path, so the exists check in
    // anahtarCiftiYaz cannot be raced into overwriting a file. Passing the mode here means the
    // private key is never created with wider permissions than asked.
    const int fd = ::open(yerel.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kip);
    if (fd < 0)
        hata(QStringLiteral("cannot create %1: %2").arg(yol, QString::fromLocal8Bit(std::strerror(errno))));
    qsizetype yazilan = 0;
    bool tamam = true;
    // Writes until every byte is out, retrying on EINTR; any other error or a zero-byte write ends
    // the loop with tamam false.
    while (tamam && yazilan < icerik.size()) {
        const ssize_t n = ::write(fd, icerik.constData() + yazilan, size_t(icerik.size() - yazilan));
        if (n < 0 && errno == EINTR)
            continue;
        tamam = n > 0;
        yazilan += tamam ? n : 0;
    }
    // fchmod sets the exact mode even where the umask trimmed it at creation, and fsync puts the
    // data on disk before success is reported. The write result comes last in the chain, so both
    // calls still run after a failed write.
    tamam = ::fchmod(fd, kip) == 0 && ::fsync(fd) == 0 && tamam;
    ::close(fd);
    if (!tamam) {
        ::unlink(yerel.constData());
        hata(QStringLiteral("cannot write %1").arg(yol));
    }
}

QByteArray ozelAnahtarOku(const QString &yol)
{
    const QByteArray yerel = QFile::encodeName(yol);
    struct stat st {};
    if (::stat(yerel.constData(), &st) != 0)
        hata(QStringLiteral("cannot read the signing key %1: %2").arg(yol, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(st.st_mode))
        hata(QStringLiteral("the signing key %1 is not a plain file").arg(yol));
    // Any group or other permission bit is refused, and the message shows the mode in octal, e.g.
    // a 0644 file is reported as mode 0644.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        hata(QStringLiteral("the signing key %1 is open to group or others (mode %2); let only its owner read it: "
                            "chmod 600 %1")
                 .arg(yol)
                 .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
    QFile f(yol);
    if (!f.open(QIODevice::ReadOnly))
        hata(QStringLiteral("cannot read the signing key %1").arg(yol));
    // At most 64 KiB of the key file are read.
    return f.read(64 * 1024);
}

} // namespace

QString anahtarCiftiYaz(const QString &ozelYol, const QString &acikYol)
{
    // Both paths are checked before anything is written, so neither file is created when either
    // one exists.
    if (QFileInfo::exists(ozelYol) || QFileInfo::exists(acikYol))
        hata(QStringLiteral("%1 exists already; a signing key is never overwritten")
                 .arg(QFileInfo::exists(ozelYol) ? ozelYol : acikYol));
    ::imza::AnahtarCifti cift;
    try {
        cift = ::imza::yeniAnahtarCifti();
    } catch (const ::imza::Hata &e) {
        hata(QString::fromUtf8(e.what()));
    }
    // The private key is written first; if the public key cannot be written, the private file is
    // removed and the original exception is rethrown, so no lone private key remains.
    yeniDosyaYaz(ozelYol, cift.ozelPem, 0600);
    try {
        yeniDosyaYaz(acikYol, cift.acikPem, 0644);
    } catch (...) {
        QFile::remove(ozelYol);
        throw;
    }
    return QStringLiteral("private key (keep it secret): %1\npublic key: %2\n"
                          "for the clients' kurulum.ini, section [kurulum]:\nimzaanahtari=%3")
        .arg(ozelYol, acikYol, QString::fromLatin1(::imza::acikAnahtarMetni(cift.acikHam)));
}

QString kurulumuImzala(const QString &dosya, const QString &ozelYol)
{
    const QByteArray ozel = ozelAnahtarOku(ozelYol);
    QFile f(dosya);
    if (!f.open(QIODevice::ReadOnly))
        hata(QStringLiteral("cannot read %1: %2").arg(dosya, f.errorString()));
    // An empty file is refused before mapping, since a zero-length map cannot be made.
    if (f.size() == 0)
        hata(QStringLiteral("%1 is empty").arg(dosya));
    // The file is mapped rather than read into memory, and it is unmapped on both the error path
    // and the success path before the signature is written.
    uchar *bellek = f.map(0, f.size());
    if (!bellek)
        hata(QStringLiteral("cannot read %1: %2").arg(dosya, f.errorString()));
    QByteArray imzaBaytlari;
    try {
        imzaBaytlari = ::imza::imzala(ozel, bellek, std::size_t(f.size()));
    } catch (const ::imza::Hata &e) {
        f.unmap(bellek);
        hata(QStringLiteral("cannot sign with %1: %2").arg(ozelYol, QString::fromUtf8(e.what())));
    }
    f.unmap(bellek);
    const QString imzaYolu = dosya + QStringLiteral(".sig");
    QSaveFile sig(imzaYolu);
    // A short write counts as failure, and commit replaces an existing .sig only after the whole
    // signature is written.
    if (!sig.open(QIODevice::WriteOnly) || sig.write(imzaBaytlari) != imzaBaytlari.size() || !sig.commit())
        hata(QStringLiteral("cannot write %1: %2").arg(imzaYolu, sig.errorString()));
    return QStringLiteral("signed %1 (%2 bytes): %3").arg(dosya).arg(f.size()).arg(imzaYolu);
}

QString komut(const QStringList &args, const QString &imzaAnahtari)
{
    // With no arguments, value(0) yields an empty name, which ends in the unknown-command error.
    const QString ad = args.value(0);
    if (ad == QLatin1String("new-signing-key")) {
        if (args.size() != 3)
            hata(QStringLiteral("usage: new-signing-key PRIVATE.pem PUBLIC.pem"));
        return anahtarCiftiYaz(args[1], args[2]);
    }
    if (ad == QLatin1String("sign-setup")) {
        if (args.size() != 2 || imzaAnahtari.isEmpty())
            hata(QStringLiteral("usage: sign-setup FILE --signing-key PRIVATE.pem"));
        return kurulumuImzala(args[1], imzaAnahtari);
    }
    hata(QStringLiteral("unknown command: ") + ad);
}

} // namespace server::imza
