/*
 * Makes a backup copy of a live SQLite database. `al` checks the paths, creates an empty private
 * temporary file beside the target, and has SQLite write a snapshot into it with VACUUM INTO. It
 * then reopens the copy read-only to run an integrity check, flushes it to disk, renames it onto
 * the target and flushes the folder. `Baglanti` gives each step a connection of its own that is
 * torn down when it leaves scope. `GeciciDosya` deletes the temporary file on every early throw.
 */
#include "yedek.h"

#include "store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace server::yedek {

namespace {

// Reads errno, so it must be called before anything else can change errno.
QString sistemHatasi() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A connection of its own, closed and removed when it goes.
class Baglanti {
public:
    Baglanti(const QString &dosya, const QString &secenekler)
    {
        // The counter gives each connection a distinct Qt connection name, so calls on several
        // threads do not clash in Qt's global connection registry.
        static std::atomic<int> sayac{0};
        m_ad = QStringLiteral("kolvex-yedek-%1").arg(++sayac);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_ad);
        d.setDatabaseName(dosya);
        d.setConnectOptions(secenekler);
        if (!d.open())
            throw StoreError(QStringLiteral("cannot open %1: %2").arg(dosya, d.lastError().text()).toStdString());
    }
    ~Baglanti()
    {
        {
            // Closed inside an inner scope so this handle is gone before removeDatabase, which
            // expects no live copies of the connection.
            QSqlDatabase d = QSqlDatabase::database(m_ad, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_ad);
    }
    Baglanti(const Baglanti &) = delete;
    Baglanti &operator=(const Baglanti &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(m_ad, false); }

private:
    QString m_ad;
};

// The temporary file and its journal go unless the copy was put in place.
struct GeciciDosya {
    QByteArray yol;
    bool birakildi = false;
    // Removes both the temporary file and the "-journal" file SQLite may have left beside it.
    ~GeciciDosya()
    {
        if (birakildi || yol.isEmpty())
            return;
        ::unlink(yol.constData());
        ::unlink(QByteArray(yol + "-journal").constData());
    }
};

void eszamanla(const QByteArray &yol, int bayrak)
{
    const int fd = ::open(yol.constData(), bayrak | O_CLOEXEC);
    if (fd < 0)
        throw StoreError(QStringLiteral("cannot open %1: %2").arg(QFile::decodeName(yol), sistemHatasi()).toStdString());
    // errno is saved and restored around close so the reported reason is the one from fsync, not
    // from close.
    const int r = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    errno = e;
    if (r != 0)
        throw StoreError(
            QStringLiteral("cannot write %1 to the disk: %2").arg(QFile::decodeName(yol), sistemHatasi()).toStdString());
}

} // namespace

void al(const QString &kaynak, const QString &hedef, bool ustuneYaz)
{
    const QFileInfo k(kaynak);
    if (!k.isFile())
        throw StoreError(QStringLiteral("no database at %1").arg(kaynak).toStdString());
    const QFileInfo h(hedef);
    // The copy is refused when the two paths are the same, either literally or after resolving
    // links. The non-empty test keeps two empty canonical paths from counting as a match.
    if (h.absoluteFilePath() == k.absoluteFilePath() ||
        (h.exists() && !k.canonicalFilePath().isEmpty() && h.canonicalFilePath() == k.canonicalFilePath()))
        throw StoreError(QStringLiteral("the backup cannot replace the database itself").toStdString());
    if (h.exists() && !ustuneYaz)
        throw StoreError(QStringLiteral("%1 exists; --force replaces it").arg(hedef).toStdString());
    if (h.exists() && !h.isFile())
        throw StoreError(QStringLiteral("%1 is not a file").arg(hedef).toStdString());
    const QDir klasor = h.absoluteDir();
    if (!klasor.exists())
        throw StoreError(QStringLiteral("no folder %1").arg(klasor.path()).toStdString());

    // An empty file of mode 0600 that only this process created: the copy is written into it.
    GeciciDosya gecici;
    {
        // mkostemp replaces the XXXXXX in place with a unique suffix and creates the file with
        // mode 0600. `sablon` therefore holds the real name afterwards.
        QByteArray sablon = QFile::encodeName(klasor.filePath(QStringLiteral(".%1.tmp-XXXXXX").arg(h.fileName())));
        const int fd = ::mkostemp(sablon.data(), O_CLOEXEC);
        if (fd < 0)
            throw StoreError(QStringLiteral("cannot create a file in %1: %2").arg(klasor.path(), sistemHatasi()).toStdString());
        ::close(fd);
        gecici.yol = sablon;
    }
    const QString geciciAd = QFile::decodeName(gecici.yol);

    {
        // A read transaction of its own: the writers of the running server go on meanwhile.
        const Baglanti b(k.absoluteFilePath(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        QSqlDatabase d = b.db();
        QSqlQuery q(d);
        // VACUUM INTO accepts an empty existing file as its target, which is why the temporary
        // file is created beforehand and left empty.
        if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
            throw StoreError(QStringLiteral("cannot copy the database: %1").arg(q.lastError().text()).toStdString());
        q.addBindValue(geciciAd);
        if (!q.exec())
            throw StoreError(QStringLiteral("cannot copy the database: %1").arg(q.lastError().text()).toStdString());
    }
    {
        // The copy is opened read-only so that checking it cannot change it.
        const Baglanti b(geciciAd, QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlDatabase d = b.db();
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next())
            throw StoreError(QStringLiteral("cannot check the copy: %1").arg(q.lastError().text()).toStdString());
        const QString sonuc = q.value(0).toString();
        // integrity_check answers a single row "ok" when the file is sound; anything else is the
        // first problem it found.
        if (sonuc != QLatin1String("ok"))
            throw StoreError(QStringLiteral("the copy is not whole: %1").arg(sonuc).toStdString());
    }
    // The copy's bytes are forced to disk before it takes the target's name, so a crash cannot
    // leave a named but incomplete backup.
    eszamanla(gecici.yol, O_RDONLY);

    const QByteArray son = QFile::encodeName(h.absoluteFilePath());
    if (ustuneYaz) {
        // With overwriting allowed, rename replaces any existing target in one step.
        if (::rename(gecici.yol.constData(), son.constData()) != 0)
            throw StoreError(QStringLiteral("cannot rename the copy to %1: %2").arg(hedef, sistemHatasi()).toStdString());
    } else {
        // Put in place only when no file of that name appeared meanwhile.
        if (::renameat2(AT_FDCWD, gecici.yol.constData(), AT_FDCWD, son.constData(), RENAME_NOREPLACE) != 0) {
            // EINVAL or ENOSYS mean the no-replace rename is unavailable here. link then gives the
            // same rule, because it fails if the target name exists, and the temporary name is
            // removed afterwards.
            if (errno != EINVAL && errno != ENOSYS)
                throw StoreError(QStringLiteral("cannot rename the copy to %1: %2").arg(hedef, sistemHatasi()).toStdString());
            if (::link(gecici.yol.constData(), son.constData()) != 0)
                throw StoreError(QStringLiteral("cannot rename the copy to %1: %2").arg(hedef, sistemHatasi()).toStdString());
            ::unlink(gecici.yol.constData());
        }
    }
    // From here on the destructor must not delete the file, which now lives under the target's
    // name.
    gecici.birakildi = true;
    ::unlink(QByteArray(gecici.yol + "-journal").constData());
    // Flushing the folder makes the new directory entry itself survive a crash.
    eszamanla(QFile::encodeName(klasor.absolutePath()), O_RDONLY | O_DIRECTORY);
}

} // namespace server::yedek
