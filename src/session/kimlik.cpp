/*
 * Reads the machine's identity through the services facade and shapes it into the text the server
 * expects: names capped at 15 characters, an internal IPv4 address with a loopback fallback, the
 * MAC address as dash-separated hex, and a computer ID from the disk serial or the MAC address,
 * passed through an override table. It also resolves per-user folders, percent-escapes addresses,
 * finds a Chrome or Chromium program, and keeps the embedded browser version in an atomic.
 */
#include "kimlik.h"

#include "platform/services/services.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <atomic>

namespace {

// Longest name the old 16-character buffers could hold.
constexpr int kMaxNameLength = 15;

QString limitedName(const std::optional<QString> &name)
{
    // A missing name and a name of 16 or more characters both give empty text; a 20-character host
    // name gives "".
    if (!name || name->size() > kMaxNameLength)
        return {};
    return *name;
}

// Trim as the old platform did: every character up to blank (control characters too).
QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    // Everything at or below 0x20 is cut from both ends, so "\tABC \r" becomes "ABC".
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// Disk serials that stand for one shared ID (none are known for this installation).
const QHash<QString, QString> &computerIdOverrides()
{
    static const QHash<QString, QString> table;
    return table;
}

QString withoutTrailingSeparator(QString path)
{
    // The size check keeps a root path "/" intact.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

std::atomic<int> g_browserVersion{0};

} // namespace

QString BilgisayarAdiVer()
{
    try {
        return limitedName(services::current().machine().hostName());
    } catch (...) {
        return {};
    }
}

QString KullaniciAdiVer()
{
    try {
        return limitedName(services::current().machine().userName());
    } catch (...) {
        return {};
    }
}

QString IcIpVer()
{
    const QString fallback = QStringLiteral("127.0.0.1");
    try {
        const services::MachineFacts &facts = services::current().machine();
        const std::optional<QString> host = facts.hostName();
        if (!host || host->isEmpty())
            return fallback;
        return facts.resolveIPv4(*host).value_or(fallback);
    } catch (...) {
        return fallback;
    }
}

QString MacAdresiVer()
{
    const QString allZeros = QStringLiteral("00-00-00-00-00-00");
    QString result;
    const QList<services::NetworkAdapter> adapters = services::current().machine().adapters();
    for (const services::NetworkAdapter &adapter : adapters) {
        // An adapter with no address, or fewer than 6 bytes, returns empty at once, even if a
        // later adapter has a usable address.
        if (!adapter.address || adapter.address->size() < 6)
            return {};
        QStringList parts;
        for (int i = 0; i < 6; ++i)
            parts << QStringLiteral("%1").arg(quint8(adapter.address->at(i)), 2, 16, QLatin1Char('0')).toUpper();
        result = parts.join(QLatin1Char('-'));
        // An all-zero address goes on to the next adapter. If every adapter is all zeros, the last
        // one's text is returned; with no adapters the result is empty.
        if (result != allZeros)
            break;
    }
    return result;
}

QString DiskSeriNoVer()
{
    return services::current().machine().firstDiskSerial().toUpper();
}

QString BilgisayarIDVer()
{
    QString id;
    try {
        // A disk serial that throws, or that is empty after trimming, falls back to the MAC
        // address.
        id = trimBlanks(DiskSeriNoVer());
    } catch (...) {
        id.clear();
    }
    if (id.isEmpty()) {
        try {
            id = trimBlanks(MacAdresiVer());
        } catch (...) {
            id.clear();
        }
    }
    // Blanks inside the ID are removed after trimming, so "WD 123" becomes "WD123". The override
    // lookup uses this form.
    id.remove(QLatin1Char(' '));
    const auto it = computerIdOverrides().constFind(id);
    if (it != computerIdOverrides().constEnd())
        id = *it;
    return id;
}

QString AyarKlasoru()
{
    const QString base = withoutTrailingSeparator(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // A root base would give "//kolvex", so it is replaced by "/kolvex".
    const QString folder = (base == QLatin1String("/") ? QString() : base) + QStringLiteral("/kolvex");
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder);
    return folder;
}

QString BelgelerKlasoru()
{
    return withoutTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString YerelVeriKlasoru()
{
    return withoutTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString UrlKodla(const QString &url)
{
    static const QByteArray kept = QByteArrayLiteral("-._~:/?&=");
    const QByteArray utf8 = url.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // Letters, digits and "-._~:/?&=" stay as they are. Every other UTF-8 byte is escaped, "%"
        // included: a space gives "%20" and "ç" (bytes C3 A7) gives "%C3%A7".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || kept.contains(ch);
        if (plain)
            out += QLatin1Char(ch);
        else
            out += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QStringList chromeCandidates()
{
    QStringList list = {
        QStringLiteral("/usr/bin/google-chrome"),
        QStringLiteral("/usr/bin/google-chrome-stable"),
        QStringLiteral("/opt/google/chrome/chrome"),
        QStringLiteral("/usr/bin/chromium"),
        QStringLiteral("/usr/bin/chromium-browser"),
        QStringLiteral("/snap/bin/chromium"),
    };
    const QString home = QDir::homePath();
    // The home-folder candidate is added last, so the system-wide paths are tried first.
    if (!home.isEmpty())
        list << home + QStringLiteral("/.local/bin/google-chrome");
    return list;
}

QString ChromeYoluVer()
{
    for (const QString &path : chromeCandidates()) {
        const QFileInfo info(path);
        if (info.exists() && info.isFile())
            return path;
    }
    return {};
}

// The value is atomic, so it can be set at start-up and read from any thread.
int IEVersiyonVer() { return g_browserVersion.load(); }
void setEmbeddedBrowserVersion(int major) { g_browserVersion.store(major); }
