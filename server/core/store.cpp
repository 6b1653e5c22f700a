/*
 * Opens and manages the database behind the server, either a SQLite file or a PostgreSQL server,
 * chosen by parseLocation from the location string. Each thread gets its own named Qt connection
 * from db(), unless a Kira lease on this thread holds one of the store's pooled connections, which
 * db() then prefers and opens lazily. For SQLite, the constructor checks who owns the database
 * folder and strips group and other permissions from the folder and the database files, both
 * before and after the first open. migrate() applies the numbered statement lists of migrations(),
 * one transaction each, and records every step in sema_surumu. run, scalar, insertReturningId and
 * the sorguTablosu helpers are the free query functions built on these connections.
 */
#include "store.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QWaitCondition>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

// Each Store takes the next id at construction. The id keys the per-thread connection maps, the
// pool's connection names and g_names, so two stores on the same location still get separate
// connections.
std::atomic<quint64> Store::s_nextId{1};

namespace {

// Connections opened by this thread, removed when the thread ends.
struct ThreadConnections {
    // Maps a store id to the Qt connection name this thread opened for that store, at most one per
    // store per thread.
    std::unordered_map<quint64, QString> names;
    // Runs when the thread ends, so the Qt connection registry does not keep entries for threads
    // that are gone.
    ~ThreadConnections()
    {
        for (const auto &entry : names)
            QSqlDatabase::removeDatabase(entry.second);
    }
};
thread_local ThreadConnections t_connections;

// Every connection name per store, so the store can close them all when it goes away.
QMutex g_namesMutex;
// Keyed by store id. g_namesMutex guards it because any thread may append here while a store's
// destructor, on another thread, drains it.
std::unordered_map<quint64, std::vector<QString>> g_names;

// The pool connection each store has leased to this thread.
thread_local std::unordered_map<quint64, QSqlDatabase> t_kiralar;

// Formats a mode's permission and special bits as four octal digits for messages; for example,
// 0100644 for a plain file gives 0644.
QString kip(mode_t m)
{
    return QStringLiteral("%1").arg(uint(m & 07777), 4, 8, QLatin1Char('0'));
}

// Takes group and others off a path's permissions; a note for the log of what happened.
QString daralt(const QString &yol, const struct stat &st, mode_t yeni)
{
    // The note reports the old mode from st, so the caller passes the stat it took just before. A
    // failing chmod is reported in the note, not thrown, and the caller goes on.
    if (::chmod(QFile::encodeName(yol).constData(), yeni) != 0)
        return QStringLiteral("cannot tighten the permissions of %1 (%2): %3")
            .arg(yol, kip(st.st_mode), QString::fromLocal8Bit(std::strerror(errno)));
    return QStringLiteral("tightened the permissions of %1 from %2 to %3: it holds the users' passwords")
        .arg(yol, kip(st.st_mode), kip(yeni));
}

// Hidden and system entries count too, so a folder holding only a dot-folder still counts as
// shared.
bool altKlasorVar(const QString &klasor)
{
    return !QDir(klasor).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}

// Never returns an empty text, so the error messages built from it always say something.
QString errorText(const QSqlError &e)
{
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("unknown database error") : t;
}

// Schema migrations; %PK% is an auto-numbered key, %BLOB% a byte column.
const std::vector<std::vector<const char *>> &migrations()
{
    // Each inner list is one schema version: list index v holds the statements that take the
    // schema from version v to v+1, so the outer size is the latest version. A step already
    // recorded in sema_surumu is not run again, so later changes belong in a new list at the end.
    static const std::vector<std::vector<const char *>> list = {
        {
            "CREATE TABLE ayarlar (anahtar TEXT PRIMARY KEY, deger TEXT NOT NULL)",
            "CREATE TABLE icerikler (anahtar TEXT PRIMARY KEY, veri %BLOB% NOT NULL)",
            "CREATE TABLE saticilar (saticino %PK%, adi TEXT NOT NULL, telefon TEXT NOT NULL DEFAULT '',"
            " mail TEXT NOT NULL DEFAULT '')",
            "CREATE TABLE cariler (carino %PK%, carikod TEXT NOT NULL UNIQUE, cariadi TEXT NOT NULL,"
            " saticino INTEGER NOT NULL DEFAULT 0, yetkili TEXT NOT NULL DEFAULT '', ozelkod TEXT NOT NULL DEFAULT '',"
            " anagrup TEXT NOT NULL DEFAULT '', altgrup TEXT NOT NULL DEFAULT '', adres1 TEXT NOT NULL DEFAULT '',"
            " adres2 TEXT NOT NULL DEFAULT '', ilce TEXT NOT NULL DEFAULT '', il TEXT NOT NULL DEFAULT '',"
            " ulke TEXT NOT NULL DEFAULT 'TÜRKİYE', tel1 TEXT NOT NULL DEFAULT '', tel2 TEXT NOT NULL DEFAULT '',"
            " fax1 TEXT NOT NULL DEFAULT '', fax2 TEXT NOT NULL DEFAULT '', gsm TEXT NOT NULL DEFAULT '',"
            " email TEXT NOT NULL DEFAULT '', vergidairesi TEXT NOT NULL DEFAULT '', vergino TEXT NOT NULL DEFAULT '',"
            " kod1 TEXT NOT NULL DEFAULT '', kod2 TEXT NOT NULL DEFAULT '', kod3 TEXT NOT NULL DEFAULT '',"
            " kod4 TEXT NOT NULL DEFAULT '', kod5 TEXT NOT NULL DEFAULT '',"
            " isk1 DOUBLE PRECISION NOT NULL DEFAULT 0, isk2 DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " isk3 DOUBLE PRECISION NOT NULL DEFAULT 0, isk4 DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " vade INTEGER NOT NULL DEFAULT 30, vadekontrolgun INTEGER NOT NULL DEFAULT 0,"
            " vadekontrolay INTEGER NOT NULL DEFAULT 0, fiyatlistesi INTEGER NOT NULL DEFAULT 1,"
            " arama TEXT NOT NULL DEFAULT '')",
            "CREATE TABLE cari_iskontolari (carino INTEGER NOT NULL REFERENCES cariler(carino), marka TEXT NOT NULL,"
            " isk1 DOUBLE PRECISION NOT NULL DEFAULT 0, isk2 DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " isk3 DOUBLE PRECISION NOT NULL DEFAULT 0, isk4 DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " PRIMARY KEY (carino, marka))",
            "CREATE TABLE kullanicilar (sirano %PK%, adi TEXT NOT NULL UNIQUE, sifre TEXT NOT NULL,"
            " mail TEXT NOT NULL DEFAULT '', musteritipi INTEGER NOT NULL, aktif INTEGER NOT NULL DEFAULT 1,"
            " carino INTEGER NOT NULL DEFAULT 0, saticino INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE bilgisayarlar (bilgisayarid TEXT PRIMARY KEY,"
            " kullanici INTEGER NOT NULL REFERENCES kullanicilar(sirano), kayittarihi TEXT NOT NULL)",
            "CREATE TABLE stoklar (stokno %PK%, kod TEXT NOT NULL, barkodno TEXT NOT NULL DEFAULT '',"
            " adi TEXT NOT NULL, digeradi TEXT NOT NULL DEFAULT '', marka TEXT NOT NULL DEFAULT '',"
            " model TEXT NOT NULL DEFAULT '', anagrup TEXT NOT NULL DEFAULT '', ozelkod TEXT NOT NULL DEFAULT '',"
            " birim TEXT NOT NULL DEFAULT 'ADET', oem1 TEXT NOT NULL DEFAULT '', oem2 TEXT NOT NULL DEFAULT '',"
            " oem3 TEXT NOT NULL DEFAULT '', oem4 TEXT NOT NULL DEFAULT '', oemno TEXT NOT NULL DEFAULT '',"
            " ureticikodu TEXT NOT NULL DEFAULT '', finishkod TEXT NOT NULL DEFAULT '', dpkod TEXT NOT NULL DEFAULT '',"
            " pkod TEXT NOT NULL DEFAULT '', kdv INTEGER NOT NULL DEFAULT 20, fiyat1 DOUBLE PRECISION NOT NULL,"
            " fiyat2 DOUBLE PRECISION NOT NULL DEFAULT 0, kampfiyat DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " yeni INTEGER NOT NULL DEFAULT 0, durum INTEGER NOT NULL DEFAULT 1,"
            " kalan DOUBLE PRECISION NOT NULL DEFAULT 0, verilensiparis DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " arama TEXT NOT NULL DEFAULT '')",
            "CREATE TABLE stok_resimleri (stokno INTEGER PRIMARY KEY REFERENCES stoklar(stokno), veri %BLOB% NOT NULL)",
            "CREATE TABLE cari_fiyatlari (carino INTEGER NOT NULL REFERENCES cariler(carino),"
            " stokno INTEGER NOT NULL REFERENCES stoklar(stokno), fiyat DOUBLE PRECISION NOT NULL,"
            " PRIMARY KEY (carino, stokno))",
            "CREATE TABLE sepet (sirano %PK%, carino INTEGER NOT NULL REFERENCES cariler(carino),"
            " stokno INTEGER NOT NULL REFERENCES stoklar(stokno), barkod TEXT NOT NULL DEFAULT '',"
            " stokadi TEXT NOT NULL DEFAULT '', miktar DOUBLE PRECISION NOT NULL, kdv DOUBLE PRECISION NOT NULL,"
            " fiyat DOUBLE PRECISION NOT NULL, isk1 DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " isk2 DOUBLE PRECISION NOT NULL DEFAULT 0, isk3 DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " isk4 DOUBLE PRECISION NOT NULL DEFAULT 0, k INTEGER NOT NULL DEFAULT 0,"
            " verenid INTEGER NOT NULL DEFAULT 0, sec INTEGER NOT NULL DEFAULT 0, tarih TEXT NOT NULL)",
            "CREATE TABLE teslim_turleri (id %PK%, adi TEXT NOT NULL, sira INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE kargo_turleri (id %PK%, adi TEXT NOT NULL, sira INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE kargo_firmalari (sirano %PK%, kargoturu INTEGER NOT NULL REFERENCES kargo_turleri(id),"
            " adi TEXT NOT NULL, uyari TEXT NOT NULL DEFAULT '')",
            "CREATE TABLE siparisler (idno %PK%, carino INTEGER NOT NULL REFERENCES cariler(carino),"
            " tarih TEXT NOT NULL, teslimid INTEGER NOT NULL DEFAULT 0, kargoid INTEGER NOT NULL DEFAULT 0,"
            " kargofirma INTEGER NOT NULL DEFAULT 0, aciklama TEXT NOT NULL DEFAULT '',"
            " bizimmesaj TEXT NOT NULL DEFAULT '', saticinotu TEXT NOT NULL DEFAULT '',"
            " verenid INTEGER NOT NULL DEFAULT 0, durum INTEGER NOT NULL DEFAULT 2, kur TEXT NOT NULL DEFAULT 'TL',"
            " kurtl DOUBLE PRECISION NOT NULL DEFAULT 1)",
            "CREATE TABLE siparis_satirlari (sirano %PK%, idno INTEGER NOT NULL REFERENCES siparisler(idno),"
            " sepetsirano INTEGER NOT NULL DEFAULT 0, stokno INTEGER NOT NULL REFERENCES stoklar(stokno),"
            " barkod TEXT NOT NULL DEFAULT '', stokadi TEXT NOT NULL DEFAULT '', miktar DOUBLE PRECISION NOT NULL,"
            " teslimedilen DOUBLE PRECISION NOT NULL DEFAULT 0, kalan DOUBLE PRECISION NOT NULL,"
            " kdv DOUBLE PRECISION NOT NULL, fiyat DOUBLE PRECISION NOT NULL, ilkfiyat DOUBLE PRECISION NOT NULL,"
            " isk1 DOUBLE PRECISION NOT NULL DEFAULT 0, isk2 DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " isk3 DOUBLE PRECISION NOT NULL DEFAULT 0, isk4 DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " k INTEGER NOT NULL DEFAULT 0, verenid INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE cari_hareketler (idno %PK%, carino INTEGER NOT NULL REFERENCES cariler(carino),"
            " tarih TEXT NOT NULL, turadi TEXT NOT NULL, evrakno TEXT NOT NULL DEFAULT '',"
            " borc DOUBLE PRECISION NOT NULL DEFAULT 0, alacak DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " kur TEXT NOT NULL DEFAULT 'TL', aciklama TEXT NOT NULL DEFAULT '', vade INTEGER NOT NULL DEFAULT 0,"
            " saticino INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE fatura_satirlari (sirano %PK%, idno INTEGER NOT NULL REFERENCES cari_hareketler(idno),"
            " stokno INTEGER NOT NULL REFERENCES stoklar(stokno), miktar DOUBLE PRECISION NOT NULL,"
            " fiyat DOUBLE PRECISION NOT NULL, isk1 DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " isk2 DOUBLE PRECISION NOT NULL DEFAULT 0, kdv DOUBLE PRECISION NOT NULL,"
            " masraf DOUBLE PRECISION NOT NULL DEFAULT 0, aciklama TEXT NOT NULL DEFAULT '')",
            "CREATE TABLE tahsilat_satirlari (sirano %PK%, idno INTEGER NOT NULL REFERENCES cari_hareketler(idno),"
            " tarih TEXT NOT NULL, turu TEXT NOT NULL, cins TEXT NOT NULL DEFAULT '', vade TEXT NOT NULL DEFAULT '',"
            " tutar DOUBLE PRECISION NOT NULL, aciklama TEXT NOT NULL DEFAULT '', evrakno TEXT NOT NULL DEFAULT '',"
            " ref TEXT NOT NULL DEFAULT '', saat TEXT NOT NULL DEFAULT '', kur TEXT NOT NULL DEFAULT 'TL',"
            " kurtl DOUBLE PRECISION NOT NULL DEFAULT 1, doviztutar DOUBLE PRECISION NOT NULL DEFAULT 0)",
            "CREATE TABLE sanalpos (sirano %PK%, idno INTEGER NOT NULL REFERENCES cari_hareketler(idno),"
            " tarih TEXT NOT NULL, kartsahibi TEXT NOT NULL DEFAULT '', kartno TEXT NOT NULL DEFAULT '',"
            " banka TEXT NOT NULL DEFAULT '', taksit INTEGER NOT NULL DEFAULT 1, tutar DOUBLE PRECISION NOT NULL,"
            " onaykodu TEXT NOT NULL DEFAULT '')",
            "CREATE TABLE duyurular (sirano %PK%, sira INTEGER NOT NULL DEFAULT 0, baslik TEXT NOT NULL DEFAULT '',"
            " arama TEXT NOT NULL DEFAULT '', resim %BLOB%)",
            "CREATE TABLE reklamlar (sirano %PK%, sira INTEGER NOT NULL DEFAULT 0, baslik TEXT NOT NULL DEFAULT '',"
            " arama TEXT NOT NULL DEFAULT '', resim %BLOB%)",
            "CREATE TABLE giden_kutusu (sirano %PK%, tarih TEXT NOT NULL, tur TEXT NOT NULL,"
            " idsi TEXT NOT NULL DEFAULT '', baslik TEXT NOT NULL DEFAULT '', firmaadi TEXT NOT NULL DEFAULT '',"
            " adres1 TEXT NOT NULL DEFAULT '', adres2 TEXT NOT NULL DEFAULT '', ilce TEXT NOT NULL DEFAULT '',"
            " sehir TEXT NOT NULL DEFAULT '', telefon TEXT NOT NULL DEFAULT '', fax TEXT NOT NULL DEFAULT '',"
            " vd TEXT NOT NULL DEFAULT '', vn TEXT NOT NULL DEFAULT '', yetkili TEXT NOT NULL DEFAULT '',"
            " kullaniciadi TEXT NOT NULL DEFAULT '', sifre TEXT NOT NULL DEFAULT '', mail TEXT NOT NULL DEFAULT '',"
            " kargoambar TEXT NOT NULL DEFAULT '', konu TEXT NOT NULL DEFAULT '', carino INTEGER NOT NULL DEFAULT 0,"
            " kaynak TEXT NOT NULL DEFAULT '')",
            "CREATE INDEX ix_cariler_satici ON cariler (saticino)",
            "CREATE INDEX ix_kullanicilar_carino ON kullanicilar (carino)",
            "CREATE INDEX ix_stoklar_kod ON stoklar (kod)",
            "CREATE INDEX ix_sepet_carino ON sepet (carino)",
            "CREATE INDEX ix_kargo_firmalari_tur ON kargo_firmalari (kargoturu)",
            "CREATE INDEX ix_siparisler_carino ON siparisler (carino)",
            "CREATE INDEX ix_siparisler_durum ON siparisler (durum)",
            "CREATE INDEX ix_siparisler_tarih ON siparisler (tarih)",
            "CREATE INDEX ix_siparis_satirlari_idno ON siparis_satirlari (idno)",
            "CREATE INDEX ix_siparis_satirlari_stokno ON siparis_satirlari (stokno)",
            "CREATE INDEX ix_cari_hareketler_carino ON cari_hareketler (carino)",
            "CREATE INDEX ix_fatura_satirlari_idno ON fatura_satirlari (idno)",
            "CREATE INDEX ix_tahsilat_satirlari_idno ON tahsilat_satirlari (idno)",
            "CREATE INDEX ix_sanalpos_idno ON sanalpos (idno)",
        },
        {
            // SQLite scans this narrow index instead of the wide stock rows when searching.
            // PostgreSQL keeps scanning the table (a B-tree entry has a size limit).
            "%SQLITE% CREATE INDEX ix_stoklar_arama ON stoklar (arama)",
        },
        {
            // An invoice names the order it delivers (0: none).
            "ALTER TABLE cari_hareketler ADD COLUMN siparisidno INTEGER NOT NULL DEFAULT 0",
        },
        {
            // The forms of the card payment page: the SHA-256 of each form's token, the account it
            // was issued for, when, and the receipt it paid (0: not used yet).
            "CREATE TABLE sanalpos_formlari (ozet TEXT PRIMARY KEY, carino INTEGER NOT NULL,"
            " verilis TEXT NOT NULL, sirano INTEGER NOT NULL DEFAULT 0)",
            "CREATE INDEX ix_sanalpos_formlari_verilis ON sanalpos_formlari (verilis)",
        },
        {
            // Delivery of the outbox: when the relay accepted an entry ('' while unsent), the
            // attempts so far, the last failure, and when to try again (ms since the epoch, UTC).
            "ALTER TABLE giden_kutusu ADD COLUMN gonderildi TEXT NOT NULL DEFAULT ''",
            "ALTER TABLE giden_kutusu ADD COLUMN deneme INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE giden_kutusu ADD COLUMN son_hata TEXT NOT NULL DEFAULT ''",
            "ALTER TABLE giden_kutusu ADD COLUMN sonraki_deneme BIGINT NOT NULL DEFAULT 0",
            "CREATE INDEX ix_giden_kutusu_gonderildi ON giden_kutusu (gonderildi, sonraki_deneme)",
            // A mail never carries a password; earlier ones got the user's own from the card.
            "UPDATE giden_kutusu SET sifre = '' WHERE tur = 'mail'",
        },
        {
            // The search ranks its matches from this index alone: the key, what the stock state
            // is made of and the code. ix_stoklar_arama stays the narrowest for a bare scan.
            "%SQLITE% CREATE INDEX ix_stoklar_arama_sira ON stoklar (arama, durum, kalan, kod)",
        },
    };
    return list;
}

// The statement for this database, empty when it is for the other one only (%SQLITE%).
QString ddl(const char *sql, bool postgres)
{
    QString s = QString::fromUtf8(sql);
    // For example, a %SQLITE% index statement gives an empty string on PostgreSQL and the
    // statement without its 9-character prefix on SQLite; migrate() skips the empty result.
    if (s.startsWith(QLatin1String("%SQLITE% "))) {
        if (postgres)
            return {};
        s = s.mid(9);
    }
    // Both replacements give an auto-numbered integer key, SERIAL on PostgreSQL and INTEGER
    // PRIMARY KEY AUTOINCREMENT on SQLite, so the same text creates the table on either backend.
    s.replace(QLatin1String("%PK%"),
              postgres ? QLatin1String("SERIAL PRIMARY KEY") : QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
    s.replace(QLatin1String("%BLOB%"), postgres ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
    return s;
}

} // namespace

DatabaseTarget parseLocation(const QString &location)
{
    DatabaseTarget target;
    const QString loc = location.trimmed();
    if (loc.isEmpty())
        throw StoreError("no database location given");
    if (loc.startsWith(QLatin1String("postgresql://")) || loc.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(loc);
        // The message drops the password from the address so that it does not reach logs.
        if (!url.isValid() || url.host().isEmpty())
            throw StoreError("invalid PostgreSQL address: " + url.toDisplayString(QUrl::RemovePassword).toStdString());
        target.postgres = true;
        target.host = url.host();
        // -1 when the URL has no port; openConnection then leaves the driver's default, and
        // describe() shows 5432.
        target.port = url.port(-1);
        target.user = url.userName();
        target.password = url.password();
        target.database = url.path().mid(1);
        QStringList opts;
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        // A password query item overrides the one in the userinfo. Every other item goes to the
        // driver as key=value, joined with ';', the form setConnectOptions takes.
        for (const auto &item : items) {
            if (item.first == QLatin1String("password"))
                target.password = item.second;
            else
                opts << item.first + u'=' + item.second;
        }
        target.options = opts.join(u';');
        return target;
    }
    static const QRegularExpression keyword(QStringLiteral("^\\s*[A-Za-z_]+\\s*="));
    if (keyword.match(loc).hasMatch()) {
        target.postgres = true;
        // key=value pairs; values may be single-quoted with \' and \\ escapes.
        QStringList opts;
        // Walks the string once. It skips blanks, reads a key up to the next '=', then reads a
        // value, either quoted or up to the next blank. For example, host=db port=5433 password='a
        // b\'c' sets host db, port 5433 and password a b'c.
        int i = 0;
        const int n = int(loc.size());
        while (i < n) {
            while (i < n && loc[i].isSpace())
                ++i;
            if (i >= n)
                break;
            const int eq = int(loc.indexOf(u'=', i));
            if (eq < 0)
                throw StoreError("invalid PostgreSQL connection string near: " + loc.mid(i).left(20).toStdString());
            const QString key = loc.mid(i, eq - i).trimmed();
            i = eq + 1;
            while (i < n && loc[i].isSpace())
                ++i;
            QString value;
            if (i < n && loc[i] == u'\'') {
                ++i;
                bool closed = false;
                while (i < n) {
                    if (loc[i] == u'\\' && i + 1 < n) {
                        value += loc[i + 1];
                        i += 2;
                        continue;
                    }
                    if (loc[i] == u'\'') {
                        closed = true;
                        ++i;
                        break;
                    }
                    value += loc[i++];
                }
                if (!closed)
                    throw StoreError("unterminated quote in PostgreSQL connection string");
            } else {
                // An unquoted value ends at the first blank, so only a quoted value can hold
                // spaces.
                while (i < n && !loc[i].isSpace())
                    value += loc[i++];
            }
            // hostaddr also lands in host, and whichever of the two comes last wins. Keys not
            // listed here go to the driver options unchanged.
            if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
                target.host = value;
            else if (key == QLatin1String("port"))
                target.port = value.toInt();
            else if (key == QLatin1String("dbname"))
                target.database = value;
            else if (key == QLatin1String("user"))
                target.user = value;
            else if (key == QLatin1String("password"))
                target.password = value;
            else
                opts << key + u'=' + value;
        }
        target.options = opts.join(u';');
        return target;
    }
    // Only the sqlite: prefix is stripped. A path starting with ':' is kept as it is and later
    // skipped by the owner and permission checks.
    target.path = loc.startsWith(QLatin1String("sqlite:")) ? loc.mid(7) : loc;
    return target;
}

// Reads the PostgreSQL password from a file. It refuses anything but a regular file with no group
// or other bits, and anything longer than 4096 bytes. Only the first line counts, with a trailing
// CR dropped, so CRLF files work; an empty first line throws.
QString parolaDosyasi(const QString &yol)
{
    const QByteArray yerel = QFile::encodeName(yol);
    struct stat st {};
    if (::stat(yerel.constData(), &st) != 0)
        throw StoreError("cannot read the database password file " + yol.toStdString() + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw StoreError("the database password file " + yol.toStdString() + " is not a plain file");
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw StoreError(QStringLiteral("the database password file %1 is open to group or others (mode %2); "
                                        "let only its owner read it: chmod 600 %1")
                             .arg(yol, kip(st.st_mode))
                             .toStdString());
    QFile f(yol);
    if (!f.open(QIODevice::ReadOnly))
        throw StoreError("cannot read the database password file " + yol.toStdString());
    // Reading one byte past the limit tells a file of exactly 4096 bytes from a longer one without
    // reading the whole file.
    const QByteArray veri = f.read(4097);
    if (veri.size() > 4096)
        throw StoreError("the database password file " + yol.toStdString() + " is longer than 4096 bytes");
    QString parola = QString::fromUtf8(veri.left(int(veri.indexOf('\n') < 0 ? veri.size() : veri.indexOf('\n'))));
    if (parola.endsWith(u'\r'))
        parola.chop(1);
    if (parola.isEmpty())
        throw StoreError("the database password file " + yol.toStdString() + " holds no password on its first line");
    return parola;
}

// The lease pool of one store, shared by all threads through Kira. acik counts every connection
// the pool has made, idle or leased, and kirada counts the leased ones, so under the lock acik -
// kirada equals the size of bosta until the destructor empties it. serbest is signalled when a
// connection is returned, when one fails to be made, or when the limits change.
struct Store::Havuz {
    mutable QMutex mutex;
    QWaitCondition serbest;
    // Defaults that stay until havuzuAyarla changes them: at most 16 connections, and a lease
    // waits up to 10000 ms for one.
    int boyut = 16;
    int beklemeMs = 10000;
    int acik = 0;   // connections of the pool: idle and leased
    int kirada = 0; // leased
    // Numbers new pool connections so that each gets a distinct Qt connection name; a number is
    // never handed out twice.
    quint64 sayac = 0;
    // A connection here has had its driver moved to no thread, so whichever thread leases it next
    // can move it to itself.
    std::vector<QSqlDatabase> bosta; // idle, their drivers belong to no thread
};

// The password argument is used only for PostgreSQL, and only when the location carried none. For
// SQLite, the owner check runs before anything is created. Permissions are tightened once before
// the first open, so a new database file is created with mode 0600, and once after it.
Store::Store(const QString &location, const QString &password)
    : m_target(parseLocation(location)), m_id(s_nextId++), m_havuz(std::make_unique<Havuz>())
{
    if (m_target.postgres && m_target.password.isEmpty())
        m_target.password = password;
    if (!m_target.postgres) {
        sahibiDenetle();
        dosyaIzinleriniDaralt();
    }
    // This is a per-thread connection, not a pool one, because no lease can exist yet for a fresh
    // id. It stays registered in t_connections and g_names.
    db(); // fail early when the database cannot be opened
    if (!m_target.postgres)
        dosyaIzinleriniDaralt(); // the -wal and -shm files exist now
}

// Acts only when running as root, on a real file path, whose folder exists and belongs to someone
// other than root. It then throws with the owner's name, or the uid when there is no passwd entry,
// instead of opening the database.
void Store::sahibiDenetle() const
{
    // root opening the database of the service's user (an admin command without sudo -u) would
    // leave files in it that the service cannot write.
    if (::geteuid() != 0 || m_target.path.isEmpty() || m_target.path.startsWith(u':'))
        return;
    struct stat st {};
    const QString klasor = QFileInfo(m_target.path).absolutePath();
    if (::stat(QFile::encodeName(klasor).constData(), &st) != 0 || st.st_uid == 0)
        return;
    const struct passwd *pw = ::getpwuid(st.st_uid);
    const QString sahip = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid);
    throw StoreError(QStringLiteral("the database's folder %1 belongs to the user %2: run kolvex-server as that user"
                                    " (sudo -u %2 kolvex-server ...), so that its files stay that user's")
                         .arg(klasor, sahip)
                         .toStdString());
}

// Runs on every start. A missing folder is created with mode 0700; a folder open to group or
// others is closed unless it looks shared; and the database file and its -wal, -shm and -journal
// companions lose their group and other bits. Every outcome is gathered in m_izinNotlari for
// logging, and nothing here throws.
void Store::dosyaIzinleriniDaralt()
{
    const QFileInfo fi(m_target.path);
    if (m_target.path.isEmpty() || m_target.path.startsWith(u':'))
        return;
    const QString klasor = fi.absolutePath();
    const QByteArray klasorYerel = QFile::encodeName(klasor);
    struct stat st {};
    if (::stat(klasorYerel.constData(), &st) != 0) {
        // A new folder is the database's own: its owner only.
        if (!QDir().mkpath(klasor))
            return; // opening reports it
        ::chmod(klasorYerel.constData(), 0700);
    } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        // A folder shared with other things (one that holds folders, or a sticky one such as /tmp)
        // is not ours to close.
        if ((st.st_mode & S_ISVTX) != 0 || altKlasorVar(klasor)) {
            const QString not_ = QStringLiteral("the database's folder %1 is open to others (%2) and is shared with"
                                                " other files, left as it is: keep the database in a folder of its own")
                                     .arg(klasor, kip(st.st_mode));
            // The constructor calls this method twice, so without this check the same
            // shared-folder note would be added twice.
            if (!m_izinNotlari.contains(not_))
                m_izinNotlari << not_;
        } else {
            // Keeps the owner's bits and the special bits and clears the rest; for example, both
            // 0755 and 0775 become 0700.
            m_izinNotlari << daralt(klasor, st, (st.st_mode & 07777) & ~mode_t(S_IRWXG | S_IRWXO));
        }
    }
    const QString dosya = fi.absoluteFilePath();
    const QByteArray dosyaYerel = QFile::encodeName(dosya);
    // Only a missing file is created here; any other stat failure is left for the open to report.
    // With O_EXCL, a process that creates the file in between simply wins, and the failed open is
    // ignored.
    if (::stat(dosyaYerel.constData(), &st) != 0 && errno == ENOENT) {
        // Created here for its mode: SQLite gives the -wal and -shm files the mode of the database.
        const int fd = ::open(dosyaYerel.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    // The empty suffix is the database file itself. -journal is checked too, for a database in
    // rollback-journal mode. Only regular files that exist are touched.
    for (const char *ek : {"", "-wal", "-shm", "-journal"}) {
        const QString yol = dosya + QLatin1String(ek);
        if (::stat(QFile::encodeName(yol).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            m_izinNotlari << daralt(yol, st, (st.st_mode & 07777) & ~mode_t(S_IRWXG | S_IRWXO));
    }
}

// The size is kept at 1 or more and the wait at 0 ms or more. Waiters are woken so that a larger
// size lets them open a connection at once. Shrinking closes nothing; it only stops new
// connections while acik is at or above the new size.
void Store::havuzuAyarla(int boyut, int beklemeMs)
{
    {
        QMutexLocker lock(&m_havuz->mutex);
        m_havuz->boyut = std::max(1, boyut);
        m_havuz->beklemeMs = std::max(0, beklemeMs);
    }
    m_havuz->serbest.wakeAll();
}

int Store::havuzBoyutu() const
{
    QMutexLocker lock(&m_havuz->mutex);
    return m_havuz->boyut;
}

// Each count is read under the pool lock, so it is consistent at the moment of the call but may
// change right after.
int Store::havuzdakiBaglantilar() const
{
    QMutexLocker lock(&m_havuz->mutex);
    return m_havuz->acik;
}

int Store::kiradakiBaglantilar() const
{
    QMutexLocker lock(&m_havuz->mutex);
    return m_havuz->kirada;
}

// Leases one pooled connection of this store to the current thread until the Kira is destroyed;
// db() on this thread then returns it. A nested lease of the same store on the same thread returns
// early and leaves m_store null, so only the outermost Kira gives the connection back.
Store::Kira::Kira(Store &store)
{
    if (t_kiralar.count(store.m_id) != 0)
        return;
    Havuz &h = *store.m_havuz;
    QSqlDatabase d;
    QString yeniAd;
    {
        QMutexLocker lock(&h.mutex);
        // The deadline is fixed before the loop, so repeated wake-ups, spurious or lost to other
        // waiters, never stretch the total wait beyond beklemeMs.
        const QDeadlineTimer son(h.beklemeMs);
        // Waits only when no idle connection exists and the pool is full. For example, with boyut
        // 2, acik 2 and bosta empty, a third thread waits until a Kira ends or havuzuAyarla raises
        // the size, and throws at the deadline.
        while (h.bosta.empty() && h.acik >= h.boyut) {
            if (son.hasExpired())
                throw StoreError(QStringLiteral("all %1 database connections stayed in use for %2 ms;"
                                                " the call was not served (--db-connections)")
                                     .arg(h.boyut)
                                     .arg(h.beklemeMs)
                                     .toStdString());
            h.serbest.wait(&h.mutex, son);
        }
        if (!h.bosta.empty()) {
            d = std::move(h.bosta.back());
            h.bosta.pop_back();
        } else {
            // The slot is counted under the lock before the driver is added outside it, so
            // parallel leases cannot open more than boyut connections.
            ++h.acik;
            yeniAd = QStringLiteral("kolvex-%1-havuz-%2").arg(store.m_id).arg(++h.sayac);
        }
        ++h.kirada;
    }
    if (!yeniAd.isEmpty()) {
        // Opened by the first db() of the lease.
        d = QSqlDatabase::addDatabase(store.m_target.postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                      yeniAd);
        // When the driver is missing, both counts are undone and one waiter is woken, since the
        // slot is free again.
        if (!d.isValid()) {
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(yeniAd);
            {
                QMutexLocker lock(&h.mutex);
                --h.acik;
                --h.kirada;
            }
            h.serbest.wakeOne();
            throw StoreError(store.m_target.postgres ? "the PostgreSQL driver (QPSQL) is not available"
                                                     : "the SQLite driver (QSQLITE) is not available");
        }
    } else {
        // An idle connection's driver belongs to no thread; it must be moved to this thread before
        // it runs queries here.
        d.driver()->moveToThread(QThread::currentThread());
    }
    t_kiralar.emplace(store.m_id, std::move(d));
    m_store = &store;
    // Records the exceptions already in flight, so the destructor can tell whether its own scope
    // is being left by a new exception, even when the lease was made during unwinding.
    m_istisnalar = std::uncaught_exceptions();
}

// Gives the connection back to the idle list with its driver detached from the thread. When the
// scope ends by an exception, a SELECT 1 probes the connection and closes it if the probe fails,
// so the next lease reopens it through db() instead of getting a broken one.
Store::Kira::~Kira()
{
    if (!m_store)
        return;
    const auto it = t_kiralar.find(m_store->m_id);
    if (it == t_kiralar.end())
        return;
    QSqlDatabase d = std::move(it->second);
    t_kiralar.erase(it);
    // A call that ends by an exception may have lost the database: such a connection is closed
    // and opened again by the next lease.
    if (std::uncaught_exceptions() > m_istisnalar && d.isOpen()) {
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("SELECT 1"))) {
            // The query is released before close so that it no longer holds the connection being
            // closed.
            q = QSqlQuery();
            d.close();
        }
    }
    d.driver()->moveToThread(nullptr);
    Havuz &h = *m_store->m_havuz;
    {
        QMutexLocker lock(&h.mutex);
        h.bosta.push_back(std::move(d));
        --h.kirada;
    }
    h.serbest.wakeOne();
}

// Removes every idle pool connection, then this thread's entry and every per-thread connection
// name recorded for this store in g_names. The idle drivers are first moved to this thread because
// they belong to none.
Store::~Store()
{
    {
        QMutexLocker lock(&m_havuz->mutex);
        for (QSqlDatabase &d : m_havuz->bosta) {
            d.driver()->moveToThread(QThread::currentThread());
            const QString ad = d.connectionName();
            // The handle is dropped before removeDatabase, so no copy of the connection is alive
            // when its name goes.
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(ad);
        }
        m_havuz->bosta.clear();
    }
    t_connections.names.erase(m_id);
    std::vector<QString> names;
    {
        QMutexLocker lock(&g_namesMutex);
        names = std::move(g_names[m_id]);
        g_names.erase(m_id);
    }
    for (const QString &name : names)
        QSqlDatabase::removeDatabase(name);
}

// The text never holds the password. A missing host shows as local and a missing port as 5432.
QString Store::describe() const
{
    if (!m_target.postgres)
        return QStringLiteral("SQLite ") + QFileInfo(m_target.path).absoluteFilePath();
    return QStringLiteral("PostgreSQL %1@%2:%3/%4")
        .arg(m_target.user, m_target.host.isEmpty() ? QStringLiteral("local") : m_target.host)
        .arg(m_target.port < 0 ? 5432 : m_target.port)
        .arg(m_target.database);
}

// Built from the store id and the thread id, so threads never share a per-thread connection and
// two stores never collide on a name.
QString Store::connectionName() const
{
    return QStringLiteral("kolvex-%1-%2").arg(m_id).arg(quintptr(QThread::currentThreadId()));
}

void Store::openConnection(QSqlDatabase &d)
{
    if (m_target.postgres) {
        if (!m_target.host.isEmpty())
            d.setHostName(m_target.host);
        if (m_target.port > 0)
            d.setPort(m_target.port);
        d.setDatabaseName(m_target.database);
        d.setUserName(m_target.user);
        d.setPassword(m_target.password);
        QString opts = m_target.options;
        // A plain substring test: any option text that mentions connect_timeout keeps the caller's
        // value.
        if (!opts.contains(QLatin1String("connect_timeout")))
            opts += (opts.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("connect_timeout=10");
        d.setConnectOptions(opts);
    } else {
        const QFileInfo fi(m_target.path);
        QDir().mkpath(fi.absolutePath());
        d.setDatabaseName(fi.absoluteFilePath());
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    if (!d.open())
        throw StoreError("cannot open the database (" + describe().toStdString() + "): " +
                         errorText(d.lastError()).toStdString());
    if (!m_target.postgres) {
        run(d, QStringLiteral("PRAGMA journal_mode=WAL"));
        // FULL: a commit is on disk before the call that made it is answered.
        run(d, QStringLiteral("PRAGMA synchronous=FULL"));
        run(d, QStringLiteral("PRAGMA foreign_keys=ON"));
        // Search keys and patterns are folded already: compare as PostgreSQL does, and faster.
        run(d, QStringLiteral("PRAGMA case_sensitive_like=ON"));
        // Catalogue scans read the file through the shared page cache instead of copying pages.
        run(d, QStringLiteral("PRAGMA mmap_size=268435456"));
    } else {
        // Raises the level of messages the server sends to this client to warnings, so notices are
        // not passed on.
        run(d, QStringLiteral("SET client_min_messages TO WARNING"));
    }
}

// Picks this store's connection on this thread: first a leased pool connection, then the thread's
// own named connection, otherwise it adds, opens and records a new one. A closed connection is
// reopened on the way, which is how the closes in baglantiyiYokla and ~Kira recover. A new
// connection that fails to open is removed again, so the next call starts over.
QSqlDatabase Store::db()
{
    // Skips the lookup on threads that hold no lease at all.
    if (!t_kiralar.empty()) {
        const auto kira = t_kiralar.find(m_id);
        if (kira != t_kiralar.end()) {
            if (!kira->second.isOpen())
                openConnection(kira->second);
            return kira->second;
        }
    }
    auto it = t_connections.names.find(m_id);
    if (it != t_connections.names.end()) {
        QSqlDatabase d = QSqlDatabase::database(it->second, false);
        if (d.isValid() && d.isOpen())
            return d;
        if (d.isValid()) {
            openConnection(d);
            return d;
        }
        // The registry no longer knows this name, so it is dropped and a fresh connection is made
        // below.
        t_connections.names.erase(it);
    }
    const QString name = connectionName();
    QSqlDatabase d = QSqlDatabase::addDatabase(m_target.postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
    if (!d.isValid()) {
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StoreError(m_target.postgres ? "the PostgreSQL driver (QPSQL) is not available"
                                         : "the SQLite driver (QSQLITE) is not available");
    }
    try {
        openConnection(d);
    } catch (...) {
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    t_connections.names[m_id] = name;
    {
        QMutexLocker lock(&g_namesMutex);
        g_names[m_id].push_back(name);
    }
    return d;
}

// Equals the number of step lists in migrations(); the six lists above make version 6.
int Store::latestSchemaVersion()
{
    return int(migrations().size());
}

// Returns 0 when sema_surumu is missing or empty, otherwise the highest version recorded.
int Store::schemaVersion()
{
    QSqlDatabase d = db();
    if (!d.tables().contains(QStringLiteral("sema_surumu")))
        return 0;
    return scalar(d, QStringLiteral("SELECT MAX(surum) FROM sema_surumu"), {}, 0).toInt();
}

// Runs each missing step in its own transaction and records v+1 in that same transaction. A
// failing step therefore leaves the schema at the last whole version, and the next migrate()
// retries from there. A database already at the latest version is left untouched.
void Store::migrate()
{
    QSqlDatabase d = db();
    if (!d.tables().contains(QStringLiteral("sema_surumu")))
        run(d, QStringLiteral("CREATE TABLE IF NOT EXISTS sema_surumu (surum INTEGER NOT NULL)"));
    const auto &list = migrations();
    for (int v = schemaVersion(); v < int(list.size()); ++v) {
        transaction([&](QSqlDatabase &t) {
            // Another process may have migrated meanwhile.
            if (scalar(t, QStringLiteral("SELECT COUNT(*) FROM sema_surumu WHERE surum = ?"), {v + 1}, 0).toInt() > 0)
                return;
            for (const char *sql : list[size_t(v)]) {
                const QString statement = ddl(sql, m_target.postgres);
                if (!statement.isEmpty())
                    run(t, statement);
            }
            run(t, QStringLiteral("INSERT INTO sema_surumu (surum) VALUES (?)"), {v + 1});
        });
    }
}

// Runs fn inside one transaction on this thread's connection. Any exception rolls back and
// propagates; a normal return commits. fn gets the same connection that db() returns on this
// thread, so run and scalar calls made with it join the transaction.
void Store::transaction(const std::function<void(QSqlDatabase &)> &fn)
{
    QSqlDatabase d = db();
    if (m_target.postgres) {
        if (!d.transaction())
            throw StoreError("cannot begin a transaction: " + errorText(d.lastError()).toStdString());
        try {
            fn(d);
        } catch (...) {
            d.rollback();
            throw;
        }
        // The commit's error is read before the rollback can replace it, and the rollback runs
        // before the throw.
        if (!d.commit()) {
            const QString err = errorText(d.lastError());
            d.rollback();
            throw StoreError("cannot commit: " + err.toStdString());
        }
        return;
    }
    // SQLite: take the write lock up front, so two writers wait for each other through the
    // busy time-out instead of failing when a read lock cannot be upgraded.
    run(d, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        fn(d);
        // COMMIT sits inside the try, so a commit that fails, for example when the busy time-out
        // ends, rolls back too.
        run(d, QStringLiteral("COMMIT"));
    } catch (...) {
        // A failure of the rollback itself is ignored, so the exception that caused it is the one
        // rethrown.
        QSqlQuery rollback(d);
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Probes this thread's connection for the store with SELECT 1 and closes it when the probe fails,
// so the next db() reopens it. A lease takes precedence over the thread's own connection. A
// connection that is not open, or none at all, is left as it is.
void Store::baglantiyiYokla()
{
    const auto kira = t_kiralar.find(m_id);
    if (kira != t_kiralar.end()) {
        if (!kira->second.isOpen())
            return;
        QSqlQuery q(kira->second);
        if (!q.exec(QStringLiteral("SELECT 1"))) {
            q = QSqlQuery();
            kira->second.close();
        }
        return;
    }
    const auto it = t_connections.names.find(m_id);
    if (it == t_connections.names.end())
        return;
    QSqlDatabase d = QSqlDatabase::database(it->second, false);
    if (!d.isValid() || !d.isOpen())
        return;
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("SELECT 1")))
        d.close();
}

// True only when both the stock table and the user table have no rows.
bool Store::isEmpty()
{
    QSqlDatabase d = db();
    return scalar(d, QStringLiteral("SELECT COUNT(*) FROM stoklar"), {}, 0).toInt() == 0 &&
           scalar(d, QStringLiteral("SELECT COUNT(*) FROM kullanicilar"), {}, 0).toInt() == 0;
}

QString Store::setting(const QString &key, const QString &fallback)
{
    QSqlDatabase d = db();
    const QVariant v = scalar(d, QStringLiteral("SELECT deger FROM ayarlar WHERE anahtar = ?"), {key});
    return v.isValid() ? v.toString() : fallback;
}

// Delete-then-insert in one transaction replaces a key the same way on both backends, without a
// backend-specific upsert.
void Store::setSetting(const QString &key, const QString &value)
{
    transaction([&](QSqlDatabase &t) {
        run(t, QStringLiteral("DELETE FROM ayarlar WHERE anahtar = ?"), {key});
        run(t, QStringLiteral("INSERT INTO ayarlar (anahtar, deger) VALUES (?, ?)"), {key, value});
    });
}

QByteArray Store::content(const QString &key)
{
    QSqlDatabase d = db();
    return scalar(d, QStringLiteral("SELECT veri FROM icerikler WHERE anahtar = ?"), {key}).toByteArray();
}

// An empty array only removes the entry; no empty blob is ever stored.
void Store::setContent(const QString &key, const QByteArray &data)
{
    transaction([&](QSqlDatabase &t) {
        run(t, QStringLiteral("DELETE FROM icerikler WHERE anahtar = ?"), {key});
        if (!data.isEmpty())
            run(t, QStringLiteral("INSERT INTO icerikler (anahtar, veri) VALUES (?, ?)"), {key, data});
    });
}

// Only a null string is changed. An empty non-null string and every other type bind as given.
QVariant baglanacak(const QVariant &v)
{
    // A null QString would bind as SQL NULL; text columns hold '' instead.
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    return v;
}

// Every failure throws a StoreError with the driver's text and the first 120 characters of the
// statement, so callers never check a return value. The query is forward-only, so its rows can be
// read once, from first to last.
QSqlQuery run(QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Statements without values run directly: PostgreSQL cannot prepare DDL or SET.
    if (params.isEmpty()) {
        if (!q.exec(sql))
            throw StoreError("statement failed: " + errorText(q.lastError()).toStdString() + " [" +
                             sql.left(120).toStdString() + "]");
        return q;
    }
    if (!q.prepare(sql))
        throw StoreError("cannot prepare a statement: " + errorText(q.lastError()).toStdString() + " [" +
                         sql.left(120).toStdString() + "]");
    // Values bind by position, in list order, to the statement's ? placeholders.
    for (const QVariant &p : params)
        q.addBindValue(baglanacak(p));
    if (!q.exec())
        throw StoreError("statement failed: " + errorText(q.lastError()).toStdString() + " [" +
                         sql.left(120).toStdString() + "]");
    return q;
}

// Returns the first column of the first row, or fallback when there is no row or the value is SQL
// NULL. For example, MAX over an empty table gives NULL, and so the fallback.
QVariant scalar(QSqlDatabase &db, const QString &sql, const QVariantList &params, const QVariant &fallback)
{
    QSqlQuery q = run(db, sql, params);
    if (!q.next() || q.value(0).isNull())
        return fallback;
    return q.value(0);
}

// The statement must itself return a row whose first column is the new id; a statement that
// returns no row throws.
int insertReturningId(QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(db, sql, params);
    if (!q.next())
        throw StoreError("insert returned no id [" + sql.left(80).toStdString() + "]");
    return q.value(0).toInt();
}

// Appends one row to t for each result row, copying column i of the result into column i of t, so
// t's columns must follow the query's order.
ResultTable sorguTablosu(QSqlDatabase &db, ResultTable t, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(db, sql, params);
    const int n = q.record().count();
    while (q.next()) {
        const int r = t.appendRow();
        for (int i = 0; i < n; ++i)
            t.set(r, i, q.value(i));
    }
    return t;
}

// Like the version above, but doldur fills each appended row from the query, for columns that need
// converting or computing.
ResultTable sorguTablosu(QSqlDatabase &db, ResultTable t, const QString &sql, const QVariantList &params,
                         const SatirDoldur &doldur)
{
    QSqlQuery q = run(db, sql, params);
    while (q.next())
        doldur(t, t.appendRow(), q);
    return t;
}

} // namespace server
