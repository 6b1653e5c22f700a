/*
 * Builds the installation settings in layers: the defaults, then each existing ini file in turn,
 * then the command-line options. A bad value in a file is skipped without a word, while a bad
 * option stops the parsing with an error text. The settings of the run are kept in one global,
 * guarded by a mutex and replaced with setKurulum.
 */
#include "kurulum.h"

#include "kimlik.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QUrl>

namespace {

QMutex g_mutex;
Kurulum g_kurulum;

QString withSlash(QString address)
{
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    return address;
}

// "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address is a host without port.
bool parseServer(const QString &text, QString &host, int &port)
{
    const QString t = text.trimmed();
    QString h = t;
    QString portText;
    // Bracketed form: "[::1]:9000" gives host "::1" and port 9000. Anything after "]" other than
    // ":port" is refused.
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        h = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return false;
            portText = rest.mid(1);
        }
    } else if (t.count(QLatin1Char(':')) == 1) {
        const int colon = t.indexOf(QLatin1Char(':'));
        h = t.left(colon);
        portText = t.mid(colon + 1);
    }
    int p = 9090;
    // A port written in the text must be a number from 1 to 65535; otherwise the whole text is
    // refused.
    if (!portText.isNull()) {
        bool ok = false;
        p = portText.toInt(&ok);
        if (!ok || p <= 0 || p > 65535)
            return false;
    }
    // host and port are written only on success, so a refused text leaves the caller's earlier
    // values in place.
    if (h.isEmpty() || h.contains(QLatin1Char(' ')))
        return false;
    host = h;
    port = p;
    return true;
}

bool validAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

QString Kurulum::webHost() const
{
    return QUrl(webAdresi).host();
}

void Kurulum::dosyadanOku(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("kurulum"));
    QString host;
    int port = 0;
    const QString sunucu = ini.value(QStringLiteral("sunucu")).toString();
    // A refused value leaves the default or the earlier file's value in place.
    if (!sunucu.isEmpty() && parseServer(sunucu, host, port)) {
        sunucuHost = host;
        sunucuPort = port;
    }
    const QString web = ini.value(QStringLiteral("web")).toString().trimmed();
    if (validAddress(web))
        webAdresi = withSlash(web);
    const QString indirme = ini.value(QStringLiteral("indirme")).toString().trimmed();
    if (validAddress(indirme))
        indirmeSunucusu = indirme;
    const QString disip = ini.value(QStringLiteral("disip")).toString().trimmed();
    if (validAddress(disip))
        disIpAdresi = disip;
    const QString anahtar = ini.value(QStringLiteral("imzaanahtari")).toString().trimmed();
    // An empty key cannot clear one set by an earlier file.
    if (!anahtar.isEmpty())
        imzaAnahtari = anahtar;
}

QString Kurulum::argumanlardanOku(const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        QString name = arg;
        QString value;
        const int eq = arg.indexOf(QLatin1Char('='));
        // Accepts both "--web=X" and "--web X". With "=", the value is everything after the first
        // "=".
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
        } else if (i + 1 < arguments.size()) {
            // Any argument without "=" takes the next argument as its value for now; that argument
            // is skipped only when the name is known.
            value = arguments.at(i + 1);
        }
        const bool known = name == QLatin1String("--sunucu") || name == QLatin1String("--web")
            || name == QLatin1String("--indirme") || name == QLatin1String("--disip");
        if (!known)
            continue;
        if (eq < 0)
            ++i;
        if (name == QLatin1String("--sunucu")) {
            if (!parseServer(value, sunucuHost, sunucuPort))
                return QStringLiteral("--sunucu: geçersiz sunucu \"%1\" (beklenen: HOST[:PORT])").arg(value);
        } else if (!validAddress(value)) {
            return QStringLiteral("%1: geçersiz adres \"%2\"").arg(name, value);
        } else if (name == QLatin1String("--web")) {
            webAdresi = withSlash(value);
        } else if (name == QLatin1String("--indirme")) {
            indirmeSunucusu = value;
        } else {
            disIpAdresi = value;
        }
    }
    return {};
}

QStringList Kurulum::dosyalar()
{
    // The macro joins a build-time folder to the literal. Files later in the list override earlier
    // ones.
    return {QStringLiteral(KOLVEX_SYSCONFDIR "/kurulum.ini"),
            QCoreApplication::applicationDirPath() + QStringLiteral("/kurulum.ini"),
            AyarKlasoru() + QStringLiteral("/kurulum.ini")};
}

Kurulum Kurulum::yukle(const QStringList &arguments, QString *error)
{
    return yukle(dosyalar(), arguments, error);
}

Kurulum Kurulum::yukle(const QStringList &files, const QStringList &arguments, QString *error)
{
    Kurulum k;
    for (const QString &file : files)
        k.dosyadanOku(file);
    const QString e = k.argumanlardanOku(arguments);
    // The error is always written, even when empty, so the caller's text is cleared on success.
    if (error)
        *error = e;
    return k;
}

const Kurulum &kurulum()
{
    QMutexLocker lock(&g_mutex);
    return g_kurulum;
}

void setKurulum(const Kurulum &k)
{
    QMutexLocker lock(&g_mutex);
    // The whole settings record is replaced as one copy under the lock.
    g_kurulum = k;
}
