// kolvex-server: the distributor server with its database, remote methods and web side.

#include "core/demodata.h"
#include "core/gunlukdosyasi.h"
#include "core/imza.h"
#include "core/olcum.h"
#include "core/postaci.h"
#include "core/store.h"
#include "core/sunucuayari.h"
#include "core/tservermethods1.h"
#include "core/webside.h"
#include "core/yedek.h"
#include "core/yonetim.h"
#include "core/yontemkaydi.h"
#include "platform/net/server.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends of the socket pair that carries signals to the event loop: onSignal writes to index 1
// and the notifier in main reads index 0. They stay -1 until the serve command creates the pair,
// which happens before the handlers are installed, so onSignal never writes to -1.
int g_signalFd[2] = {-1, -1};

// Only the signal's number goes through the pipe; the main loop does the work.
void onSignal(int sig)
{
    // errno is saved and restored because write() may change it while the interrupted code could
    // be about to read it.
    const int kayitli = errno;
    const char c = char(sig);
    // write() may be called from a signal handler, unlike the logging and quitting done in the
    // loop; its result is discarded, so if the byte cannot be written that signal's notice is
    // lost.
    [[maybe_unused]] const auto n = ::write(g_signalFd[1], &c, 1);
    errno = kayitli;
}

// Points at a function-local static in main, so it stays valid until the process ends; null for
// the admin commands and for serve without --log-file.
server::GunlukDosyasi *g_gunlukDosyasi = nullptr; // the --log-file of the serve command

// Standard output, or the --log-file.
server::GunlukDosyasi &gunluk()
{
    // Built on the first call and used whenever g_gunlukDosyasi is null, so logging works before
    // and without --log-file.
    static server::GunlukDosyasi standart;
    return g_gunlukDosyasi ? *g_gunlukDosyasi : standart;
}

void logLine(const QString &text)
{
    // Each line starts with the local time in ISO 8601 form and a space; the per-call lines of the
    // remote-method server bypass this and are written without it.
    gunluk().yaz(QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + text);
}

int fail(const QString &text)
{
    // Writes the message as UTF-8 to standard error behind the program's name and returns 1, so
    // every error path in main can end with "return fail(...)" as its exit status.
    std::fputs(QString(QStringLiteral("kolvex-server: ") + text + u'\n').toUtf8().constData(), stderr);
    return 1;
}

// The folder comes from the build's KOLVEX_SYSCONFDIR macro, joined to the literal at compile
// time.
const QString kVarsayilanAyarDosyasi = QStringLiteral(KOLVEX_SYSCONFDIR "/kolvex-server.conf");

// The settings file named by --config (up to "--"), else the default one when it exists.
QString ayarDosyasiAdi(const QStringList &args, bool *verildi)
{
    *verildi = false;
    // The raw arguments are scanned here because QCommandLineParser has not run yet and the file's
    // options must be known before the real parse. Each --config overwrites the one before, so
    // "--config a --config=b" yields "b".
    QString ad;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Anything after "--" is positional, so a "--config" there is not this option.
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--config")) {
            *verildi = true;
            // A trailing "--config" with nothing after it gives an empty name with verildi set,
            // which main rejects as "--config needs a file".
            ad = args.value(i + 1);
            ++i;
        } else if (a.startsWith(QLatin1String("--config="))) {
            *verildi = true;
            // Skips the 9 characters of "--config="; "--config=" alone also gives an empty name.
            ad = a.mid(9);
        }
    }
    // The default file is used only when no --config was given at all and the file exists;
    // otherwise the empty result means no settings file.
    if (!*verildi && QFileInfo::exists(kVarsayilanAyarDosyasi))
        ad = kVarsayilanAyarDosyasi;
    return ad;
}

// --help, --help-all or --version (before "--"): answered without the settings file.
bool yalnizBilgi(const QStringList &args)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Same "--" rule as ayarDosyasiAdi, so in "-- --help" the flag is a positional word and
        // the settings file is still read.
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("--help-all")
            || a == QLatin1String("--version") || a == QLatin1String("-v"))
            return true;
    }
    return false;
}

// What the parser knows of an option: tried on the parser itself, so that every option any part
// of the server adds can be set in the file.
server::ayar::SecenekTuru secenekTuru(QCommandLineParser &p, const QString &program, const QString &anahtar)
{
    using server::ayar::SecenekTuru;
    // --force of a backup only on the command line: a file must not make every backup overwrite.
    static const QStringList yasak{QStringLiteral("config"), QStringLiteral("help"), QStringLiteral("h"),
                                   QStringLiteral("help-all"), QStringLiteral("version"), QStringLiteral("force")};
    // Keys refused in the file: config would name another file, help and version would end the
    // program, and force is kept to the command line as explained above.
    if (yasak.contains(anahtar))
        return SecenekTuru::Bilinmiyor;
    // Probes the real parser: if "--key" alone parses, the option takes no value.
    if (p.parse({program, QStringLiteral("--") + anahtar}))
        return SecenekTuru::Bayrak;
    // A parse that failed because the name is unknown lists it in unknownOptionNames; any other
    // failure here means the option wanted a value, which is tried next with "=x". The state these
    // probes leave in the parser is replaced by the later process() call.
    if (!p.unknownOptionNames().isEmpty())
        return SecenekTuru::Bilinmiyor;
    return p.parse({program, QStringLiteral("--") + anahtar + QStringLiteral("=x")}) ? SecenekTuru::Degerli
                                                                                      : SecenekTuru::Bilinmiyor;
}

} // namespace

// Options come from the settings file first and the command line second. An admin command runs
// against the database and returns, while serve starts the web side, the outbox delivery and the
// remote-method server and stays in the event loop until SIGTERM or SIGINT.
int main(int argc, char **argv)
{
    // Pictures and PDFs are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must be constructed after QT_QPA_PLATFORM is set, since the platform plugin is chosen here.
    QGuiApplication app(argc, argv);
    // The application name also decides QStandardPaths::AppDataLocation, so it must be set before
    // defaultDb is computed below.
    QCoreApplication::setApplicationName(QStringLiteral("kolvex-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOLVEX_VERSION));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Kolvex distributor server.\n\nCommands (default: serve):\n"
        "  serve                          serve the remote methods and the web side\n"
        "  register-computer ID USER      register a computer ID for a user\n"
        "  list-users                     list the users and their computers\n"
        "  set-version N                  set the client version offered at login\n"
        "  add-user NAME PASSWORD TYPE    add a user (--account, --rep, --mail); TYPE 0 customer,\n"
        "                                 1 sales representative, 2 regional manager, 3 customer\n"
        "                                 without the stock-state columns, 4 customer without campaigns\n"
        "  outbox                         list the outbox: requests and mails, sent or waiting\n"
        "  backup FILE [--force]          consistent copy of the live SQLite database into FILE\n"
        "  new-signing-key PRIVATE PUBLIC\n"
        "                                 make a key pair for signing the setup download\n"
        "  sign-setup FILE --signing-key PRIVATE\n"
        "                                 write FILE.sig for the clients to check\n\n"
        "Requests and mails from the clients wait in the outbox. With --smtp-url, --smtp-from and\n"
        "--mail-to the server delivers each of them once to the --mail-to mailbox, retrying while\n"
        "the relay fails. The relay login comes only from --smtp-credentials: a file with\n"
        "\"user:password\" (or the user and the password on two lines) that only its owner may read."));
    // Adds -h, --help and --help-all, the same names yalnizBilgi looks for.
    p.addHelpOption();
    p.addVersionOption();
    // The per-user data folder plus the database file's name; used only when --db is not given.
    const QString defaultDb =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("kolvex.db"));
    QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("SQLite file or PostgreSQL connection string."),
                             QStringLiteral("path-or-url"), defaultDb);
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Remote-method port (9090)."), QStringLiteral("n"),
                               QStringLiteral("9090"));
    // Any value that toInt reads as 0 or less, including text that is not a number, leaves the web
    // side off.
    QCommandLineOption httpOpt(QStringLiteral("http-port"), QStringLiteral("Web side port (8080, 0 = off)."),
                               QStringLiteral("n"), QStringLiteral("8080"));
    QCommandLineOption addrOpt(QStringLiteral("address"), QStringLiteral("Address to listen on (0.0.0.0)."),
                               QStringLiteral("ip"), QStringLiteral("0.0.0.0"));
    QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Seed the demo data into an empty database."));
    QCommandLineOption setupOpt(QStringLiteral("setup-dir"), QStringLiteral("Folder holding KolvexSetup.exe."),
                                QStringLiteral("dir"));
    // Values below 1 are raised to 1 where the server options are filled in; the same holds for
    // --max-connections and the two timeouts.
    QCommandLineOption threadsOpt(QStringLiteral("threads"), QStringLiteral("Remote calls served at once (32)."),
                                  QStringLiteral("n"), QStringLiteral("32"));
    QCommandLineOption maxConnOpt(QStringLiteral("max-connections"),
                                  QStringLiteral("Remote-method connections open at once (512)."), QStringLiteral("n"),
                                  QStringLiteral("512"));
    // Negative values become 0, the no-cap setting.
    QCommandLineOption perAddressOpt(QStringLiteral("connections-per-address"),
                                     QStringLiteral("Connections open at once from one client address (16, 0 = no cap)."),
                                     QStringLiteral("n"), QStringLiteral("16"));
    QCommandLineOption idleOpt(QStringLiteral("idle-timeout"),
                               QStringLiteral("Seconds a connection may wait between requests (30)."), QStringLiteral("s"),
                               QStringLiteral("30"));
    QCommandLineOption requestOpt(QStringLiteral("request-timeout"),
                                  QStringLiteral("Seconds from a request's first byte until its reply is sent (30)."),
                                  QStringLiteral("s"), QStringLiteral("30"));
    QCommandLineOption accountOpt(QStringLiteral("account"), QStringLiteral("add-user: account number."),
                                  QStringLiteral("n"), QStringLiteral("0"));
    QCommandLineOption repOpt(QStringLiteral("rep"), QStringLiteral("add-user: representative number."),
                              QStringLiteral("n"), QStringLiteral("0"));
    QCommandLineOption mailOpt(QStringLiteral("mail"), QStringLiteral("add-user: e-mail address."), QStringLiteral("mail"));
    QCommandLineOption smtpUrlOpt(QStringLiteral("smtp-url"),
                                  QStringLiteral("Mail relay for the outbox: smtp://host:port or smtps://host:port."),
                                  QStringLiteral("url"));
    QCommandLineOption smtpFromOpt(QStringLiteral("smtp-from"), QStringLiteral("Sender address of the outbox's mails."),
                                   QStringLiteral("address"));
    QCommandLineOption mailToOpt(QStringLiteral("mail-to"),
                                 QStringLiteral("The distributor's mailbox that receives requests and mails."),
                                 QStringLiteral("address"));
    // Registered so that --config passes the real parse, though its value was already read by
    // ayarDosyasiAdi.
    QCommandLineOption configOpt(QStringLiteral("config"),
                                 QStringLiteral("Settings file: \"key = value\" lines with the long options' names "
                                                "(" KOLVEX_SYSCONFDIR "/kolvex-server.conf when it exists); the command line wins."),
                                 QStringLiteral("file"));
    QCommandLineOption dbConnOpt(QStringLiteral("db-connections"),
                                 QStringLiteral("Database connections open at once for the remote methods (16)."),
                                 QStringLiteral("n"), QStringLiteral("16"));
    QCommandLineOption dbPassOpt(QStringLiteral("db-password-file"),
                                 QStringLiteral("File with the PostgreSQL password on its first line (mode 600)."),
                                 QStringLiteral("file"));
    QCommandLineOption smtpCredOpt(QStringLiteral("smtp-credentials"),
                                   QStringLiteral("File with the relay's user and password (mode 600)."),
                                   QStringLiteral("file"));
    QCommandLineOption signingKeyOpt(QStringLiteral("signing-key"), QStringLiteral("sign-setup: the private key."),
                                     QStringLiteral("file"));
    // A flag, so it can be set in the settings file, but once set there it cannot be cleared from
    // the command line.
    QCommandLineOption partialOpt(QStringLiteral("accept-partial-records"),
                                  QStringLiteral("Accept session records that carry only a user number (unsafe)."));
    QCommandLineOption bindingOpt(QStringLiteral("address-binding"),
                                  QStringLiteral("Methods without a session record: off, log or strict (strict)."),
                                  QStringLiteral("mode"), QStringLiteral("strict"));
    p.addOptions({maxConnOpt, perAddressOpt, idleOpt, requestOpt});
    p.addOptions({dbOpt, portOpt, httpOpt, addrOpt, demoOpt, setupOpt, threadsOpt, accountOpt, repOpt, mailOpt,
                  smtpUrlOpt, smtpFromOpt, mailToOpt, smtpCredOpt, configOpt, dbConnOpt, dbPassOpt, signingKeyOpt});
    p.addOptions({partialOpt, bindingOpt});
    QCommandLineOption proxyFromOpt(QStringLiteral("proxy-protocol-from"),
                                    QStringLiteral("Load balancers (addresses or CIDR ranges, comma-separated) whose "
                                                   "connections start with a PROXY protocol header naming the client."),
                                    QStringLiteral("addr[,addr...]"));
    p.addOption(proxyFromOpt);
    // Operations: logs, metrics, backups.
    QCommandLineOption logFileOpt(QStringLiteral("log-file"),
                                  QStringLiteral("Write the log to FILE (standard output without it); SIGHUP opens it again."),
                                  QStringLiteral("file"));
    QCommandLineOption logCallsOpt(QStringLiteral("log-calls"), QStringLiteral("A log line per remote call: on or off (on)."),
                                   QStringLiteral("on|off"), QStringLiteral("on"));
    QCommandLineOption metricsFromOpt(QStringLiteral("metrics-from"),
                                      QStringLiteral("Who may read /metrics besides loopback: addresses or networks"
                                                     " (10.0.0.5,10.1.0.0/16), or none to switch the page off."),
                                      QStringLiteral("list"), QStringLiteral("loopback"));
    // Accepted only on the command line; secenekTuru refuses it in the file.
    QCommandLineOption forceOpt(QStringLiteral("force"), QStringLiteral("backup: replace an existing FILE."));
    p.addOptions({logFileOpt, logCallsOpt, metricsFromOpt, forceOpt});
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("serve (default) or an admin command."));
    // The settings file's options go before the real ones, which win. The help and the version
    // need no settings (nor the right to read them).
    if (yalnizBilgi(QCoreApplication::arguments())) {
        // For these flags process() prints the text and ends the program, so the settings file is
        // never opened.
        p.process(app);
    } else {
        const QStringList gercek = QCoreApplication::arguments();
        bool verildi = false;
        const QString ayarDosyasi = ayarDosyasiAdi(gercek, &verildi);
        QStringList dosyadan;
        if (!ayarDosyasi.isEmpty()) {
            QFile f(ayarDosyasi);
            // A file that cannot be opened stops the program, whether it came from --config or is
            // the default one found to exist.
            if (!f.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("cannot read the settings file %1: %2").arg(ayarDosyasi, f.errorString()));
            // One byte beyond kEnBuyukDosya is read, so an oversized file reaches the parser
            // longer than the limit instead of cut to exactly fit it.
            const QByteArray metin = f.read(server::ayar::kEnBuyukDosya + 1);
            const QString program = gercek.value(0);
            const server::ayar::Sonuc sonuc = server::ayar::ayarMetniniCoz(
                metin, [&](const QString &k) { return secenekTuru(p, program, k); });
            if (!sonuc.gecerli())
                return fail(sonuc.hataSatiri > 0
                                ? QStringLiteral("%1:%2: %3")
                                      .arg(ayarDosyasi)
                                      .arg(sonuc.hataSatiri)
                                      .arg(sonuc.hata.mid(sonuc.hata.indexOf(u':') + 2))
                                : QStringLiteral("%1: %2").arg(ayarDosyasi, sonuc.hata));
            dosyadan = sonuc.argumanlar;
        } else if (verildi) {
            // --config was given but its name is empty.
            return fail(QStringLiteral("--config needs a file"));
        }
        // The file's options sit between the program name and the real arguments; value() returns
        // the last occurrence, so a real "--port 9000" beats "port = 8000" in the file.
        p.process(QStringList{gercek.value(0)} + dosyadan + gercek.mid(1));
    }

    const QStringList args = p.positionalArguments();
    // No positional argument means serve.
    const QString command = args.value(0, QStringLiteral("serve"));
    // The signing commands need no database.
    if (command == QLatin1String("new-signing-key") || command == QLatin1String("sign-setup")) {
        try {
            // komut gets all positional arguments plus the --signing-key value, empty when unset;
            // its text is printed, and any std::exception it throws becomes the error message and
            // exit status 1.
            std::printf("%s\n", server::imza::komut(args, p.value(signingKeyOpt)).toUtf8().constData());
            return 0;
        } catch (const std::exception &e) {
            return fail(QString::fromUtf8(e.what()));
        }
    }
    // The backup reads the live file on its own connection: no migration, no seeding.
    if (command == QLatin1String("backup")) {
        // Exactly one FILE after the command; --force is an option and not counted.
        if (args.size() != 2)
            return fail(QStringLiteral("usage: backup FILE [--force]"));
        try {
            const server::DatabaseTarget hedef = server::parseLocation(p.value(dbOpt));
            // Only a SQLite file is copied; a PostgreSQL target is refused with a pointer to
            // pg_dump.
            if (hedef.postgres)
                return fail(QStringLiteral("backup copies a SQLite database; for PostgreSQL use pg_dump"
                                           " (pg_dump -Fc -f FILE DBNAME) while the server runs"));
            // Copies from hedef.path to FILE, replacing an existing one only with --force.
            server::yedek::al(hedef.path, args[1], p.isSet(forceOpt));
            std::printf("backup of %s written to %s\n", qPrintable(hedef.path), qPrintable(args[1]));
            return 0;
        } catch (const std::exception &e) {
            return fail(QString::fromUtf8(e.what()));
        }
    }
    // The log file and the metrics' audience are checked before anything else happens.
    bool cagriGunlugu = true;
    // Set only for serve; its later dereferences lie on the serve path, past the point where other
    // commands have returned.
    std::optional<server::olcum::Izin> metrikIzni;
    if (command == QLatin1String("serve")) {
        // A SIGHUP of a rotation during the start does not end the server; handled once serving.
        std::signal(SIGHUP, SIG_IGN);
        const QString lc = p.value(logCallsOpt);
        // Anything but the exact words "on" or "off" stops the start.
        if (lc != QLatin1String("on") && lc != QLatin1String("off"))
            return fail(QStringLiteral("--log-calls must be on or off"));
        cagriGunlugu = lc == QLatin1String("on");
        QString neden;
        // coz returns an empty optional on a bad list and puts the reason in neden.
        metrikIzni = server::olcum::Izin::coz(p.value(metricsFromOpt), &neden);
        if (!metrikIzni)
            return fail(QStringLiteral("--metrics-from: ") + neden);
        if (p.isSet(logFileOpt)) {
            // Static so the file outlives this block and g_gunlukDosyasi stays valid for every
            // later logLine call.
            static server::GunlukDosyasi dosya(p.value(logFileOpt));
            // "--log-file=" gives an empty path.
            if (dosya.yol().isEmpty())
                return fail(QStringLiteral("--log-file needs a file"));
            // A failing ac, with its reason in neden, stops the start before anything is logged to
            // the file.
            if (!dosya.ac(&neden))
                return fail(neden);
            g_gunlukDosyasi = &dosya;
        }
    }
    // The relay settings are checked before anything else happens.
    std::optional<server::posta::Ayarlar> posta;
    // Mail settings matter only for serve; any one of the four options switches the full check on.
    if (command == QLatin1String("serve") &&
        (p.isSet(smtpUrlOpt) || p.isSet(smtpFromOpt) || p.isSet(mailToOpt) || p.isSet(smtpCredOpt))) {
        // The relay URL, the sender and the mailbox are required together; the credentials file
        // stays optional.
        if (!p.isSet(smtpUrlOpt) || !p.isSet(smtpFromOpt) || !p.isSet(mailToOpt))
            return fail(QStringLiteral("mail delivery needs --smtp-url, --smtp-from and --mail-to together"));
        server::posta::Ayarlar a;
        a.url = p.value(smtpUrlOpt);
        a.gonderen = p.value(smtpFromOpt).trimmed();
        a.alici = p.value(mailToOpt).trimmed();
        // ayarHatasi returns an empty string when the settings are acceptable.
        if (const QString hata = server::posta::ayarHatasi(a); !hata.isEmpty())
            return fail(hata);
        if (p.isSet(smtpCredOpt)) {
            try {
                // Errors reading or parsing the credentials file come back as exceptions and stop
                // the start.
                const server::posta::Kimlik k = server::posta::kimlikDosyasi(p.value(smtpCredOpt));
                a.kullanici = k.kullanici;
                a.sifre = k.sifre;
            } catch (const std::exception &e) {
                return fail(QString::fromUtf8(e.what()));
            }
        }
        // Left empty when no mail option is set, which later means no delivery.
        posta = std::move(a);
    }
    // Checked for every command that gets this far, admin commands included, so a bad
    // --address-binding in the settings file stops them too.
    const std::optional<server::erisim::BaglamaKipi> baglama = server::erisim::baglamaKipi(p.value(bindingOpt));
    if (!baglama)
        return fail(QStringLiteral("--address-binding must be off, log or strict"));
    std::vector<net::AddressRange> dengeleyiciler;
    if (p.isSet(proxyFromOpt)) {
        try {
            // parseAddressRanges reports a bad address or range with std::invalid_argument.
            dengeleyiciler = net::parseAddressRanges(p.value(proxyFromOpt).toStdString());
        } catch (const std::invalid_argument &e) {
            return fail(QStringLiteral("--proxy-protocol-from: ") + QString::fromUtf8(e.what()));
        }
    }
    try {
        // The PostgreSQL password never on the command line, where every user of the machine sees it.
        const server::DatabaseTarget hedef = server::parseLocation(p.value(dbOpt));
        // Only PostgreSQL targets carry a password; a SQLite path passes this check.
        if (hedef.postgres && !hedef.password.isEmpty())
            return fail(QStringLiteral("a password inside --db is refused (the process list shows it to every user);"
                                       " give it with --db-password-file FILE (mode 600), in the environment variable"
                                       " KOLVEX_DB_PASSWORD, or through libpq's PGPASSWORD or PGPASSFILE"));
        QString dbParola;
        // --db-password-file wins over the KOLVEX_DB_PASSWORD variable, which is read only without
        // it.
        if (p.isSet(dbPassOpt))
            dbParola = server::parolaDosyasi(p.value(dbPassOpt));
        else
            dbParola = qEnvironmentVariable("KOLVEX_DB_PASSWORD");
        // Removed in every case, so from here the password lives only in dbParola and the store,
        // not in an environment that later processes would inherit.
        qunsetenv("KOLVEX_DB_PASSWORD"); // kept by the store only
        bool sayiMi = false;
        // toInt fails on text that is not a whole number, so "16x" and "" are refused like 0 and
        // 1001.
        const int dbBaglanti = p.value(dbConnOpt).toInt(&sayiMi);
        if (!sayiMi || dbBaglanti < 1 || dbBaglanti > 1000)
            return fail(QStringLiteral("--db-connections takes a number from 1 to 1000"));
        server::Store store(p.value(dbOpt), dbParola);
        store.havuzuAyarla(dbBaglanti, 10000);
        // For serve the notes go to the log; for admin commands to standard error, so standard
        // output carries only the command's result.
        for (const QString &not_ : store.izinNotlari()) {
            if (command == QLatin1String("serve"))
                logLine(not_);
            else
                std::fputs(QString(QStringLiteral("kolvex-server: ") + not_ + u'\n').toUtf8().constData(), stderr);
        }
        // Runs before seeding and before any command, so every command sees the current tables.
        store.migrate();
        // With --demo an empty database is seeded first, also for an admin command
        // ("--demo register-computer ID DEMO" prepares a fresh demo in one step).
        if (p.isSet(demoOpt) && store.isEmpty()) {
            logLine(QStringLiteral("seeding the demo data into ") + store.describe());
            server::demoVerisiYukle(store);
            logLine(QStringLiteral("demo data ready; demo logins (computer ID, user, password):"));
            // One log line per demo user: computer ID, name, password, type and description.
            for (const server::DemoKullanici &u : server::demoKullanicilari())
                logLine(QStringLiteral("  %1  %2 / %3  type %4, %5")
                            .arg(QString::fromUtf8(u.bilgisayarId), QString::fromUtf8(u.adi), QString::fromUtf8(u.sifre))
                            .arg(u.musteriTipi)
                            .arg(QString::fromUtf8(u.aciklama)));
        }

        if (command == QLatin1String("register-computer")) {
            // Exactly ID and USER; extra words are refused.
            if (args.size() != 3)
                return fail(QStringLiteral("usage: register-computer ID USER"));
            server::bilgisayarKaydet(store, args[1], args[2]);
            std::printf("registered %s for %s\n", qPrintable(args[1]), qPrintable(args[2]));
            return 0;
        }
        if (command == QLatin1String("list-users")) {
            for (const QString &line : server::kullanicilariListele(store))
                std::printf("%s\n", line.toUtf8().constData());
            return 0;
        }
        if (command == QLatin1String("set-version")) {
            bool ok = false;
            // "set-version 7 8" fails on the count and "set-version x" on toInt.
            const int v = args.value(1).toInt(&ok);
            if (args.size() != 2 || !ok)
                return fail(QStringLiteral("usage: set-version N"));
            server::surumAyarla(store, v);
            std::printf("offered version: %d\n", v);
            return 0;
        }
        if (command == QLatin1String("add-user")) {
            bool ok = false;
            server::YeniKullanici k;
            k.adi = args.value(1);
            k.sifre = args.value(2);
            // Missing arguments read as empty strings and the count check below catches them; a
            // TYPE that is not a number fails on ok.
            k.musteriTipi = args.value(3).toInt(&ok);
            // --account and --rep default to "0", and toInt gives 0 for text that is not a number.
            k.carino = p.value(accountOpt).toInt();
            k.saticino = p.value(repOpt).toInt();
            k.mail = p.value(mailOpt);
            if (args.size() != 4 || !ok)
                return fail(QStringLiteral("usage: add-user NAME PASSWORD TYPE [--account N] [--rep N] [--mail M]"));
            // Prints the number kullaniciEkle returns for the new user.
            std::printf("user %d added\n", server::kullaniciEkle(store, k));
            return 0;
        }
        if (command == QLatin1String("outbox")) {
            for (const QString &line : server::posta::gidenKutusuListesi(store))
                std::printf("%s\n", line.toUtf8().constData());
            return 0;
        }
        // Reached only by an unknown word, and only after the database was opened, migrated and
        // possibly seeded.
        if (command != QLatin1String("serve"))
            return fail(QStringLiteral("unknown command: ") + command);

        // havuzBoyutu reports the pool size set by havuzuAyarla above.
        logLine(QStringLiteral("database: %1, at most %2 connections for the remote methods")
                    .arg(store.describe())
                    .arg(store.havuzBoyutu()));

        // Declared before web and rpc, so it is destroyed after them and the lambdas that capture
        // it by reference stay valid while they can run.
        server::olcum::Olcumler olcumler;
        server::TServerMethods1 methods(store);
        {
            server::erisim::Ayarlar erisimAyari;
            // eksikKayit comes straight from --accept-partial-records; baglama was parsed and
            // checked above.
            erisimAyari.eksikKayit = p.isSet(partialOpt);
            erisimAyari.baglama = *baglama;
            methods.bekci().setAyarlar(erisimAyari);
            // The guard gets logLine itself, so its lines carry the same timestamp and go to the
            // same place.
            methods.bekci().setLog(logLine);
            if (erisimAyari.eksikKayit)
                logLine(QStringLiteral("WARNING: --accept-partial-records: session records are trusted on their user"
                                       " number alone; anyone who can reach the port can act as any user"));
            logLine(QStringLiteral("address binding: %1").arg(server::erisim::baglamaKipiAdi(*baglama)));
        }
        const QHostAddress address(p.value(addrOpt));
        std::unique_ptr<server::WebSitesi> web;
        const int httpPort = p.value(httpOpt).toInt();
        // A web side is only built for a positive port; httpPort is 0 for "0" and for text that is
        // not a number.
        if (httpPort > 0) {
            server::WebSecenekleri ws;
            // metrikIzni is set here because this is the serve path; a "none" audience leaves both
            // callbacks empty, which switches /metrics off.
            if (!metrikIzni->kapali()) {
                ws.metrikler = [&olcumler]() { return olcumler.metin(); };
                // The Izin is copied into the lambda, so the check no longer depends on
                // metrikIzni.
                ws.metrikIzni = [iz = *metrikIzni](const QHostAddress &a) { return iz.izinli(a); };
            }
            web = std::make_unique<server::WebSitesi>(store, p.value(setupOpt), logLine, ws);
            // A return of 0 from dinle is taken as failure to listen.
            if (web->dinle(address, quint16(httpPort)) == 0)
                return fail(QStringLiteral("cannot listen for the web side on port %1").arg(httpPort));
            logLine(QStringLiteral("web side on port %1, /metrics for %2").arg(httpPort).arg(metrikIzni->tanim()));
        }
        std::unique_ptr<server::posta::Postaci> postaci;
        if (posta) {
            // RemoveUserInfo keeps any user and password written into --smtp-url out of the log
            // line.
            const QString relay = QUrl(posta->url).toDisplayString(QUrl::RemoveUserInfo);
            postaci = std::make_unique<server::posta::Postaci>(store, *posta, logLine);
            // Delivery starts before the remote methods are served.
            postaci->baslat();
            logLine(QStringLiteral("outbox delivered through %1 to %2").arg(relay, posta->alici));
        } else {
            logLine(QStringLiteral("no mail relay (--smtp-url): requests and mails stay in the outbox"));
        }
        net::MethodRegistry registry;
        server::KayitSecenekleri kayit;
        kayit.log = [](const std::string &s) { logLine(QString::fromStdString(s)); };
        kayit.olcumler = &olcumler;
        if (cagriGunlugu)
            kayit.cagriGunlugu = [](const std::string &s) {
                gunluk().yaz(std::string_view(s));
            };
        server::yontemleriKaydet(registry, methods, kayit);
        net::ServerOptions opt;
        opt.address = p.value(addrOpt).toStdString();
        opt.port = quint16(p.value(portOpt).toInt());
        // threads, maxConnections and both timeouts are raised to at least 1, the per-address cap
        // to at least 0; "--idle-timeout 0" gives 1 second.
        opt.threads = std::max(1, p.value(threadsOpt).toInt());
        opt.maxConnections = std::max(1, p.value(maxConnOpt).toInt());
        opt.maxConnectionsPerAddress = std::max(0, p.value(perAddressOpt).toInt());
        opt.idleTimeout = std::chrono::seconds(std::max(1, p.value(idleOpt).toInt()));
        opt.requestTimeout = std::chrono::seconds(std::max(1, p.value(requestOpt).toInt()));
        // The per-I/O timeout keeps its ServerOptions default unless that exceeds requestTimeout:
        // with "--request-timeout 1" it is at most 1000 ms.
        opt.ioTimeout = std::min<std::chrono::milliseconds>(opt.ioTimeout, opt.requestTimeout);
        opt.log = [](const std::string &s) { logLine(QString::fromStdString(s)); };
        opt.proxyProtocolFrom = dengeleyiciler;
        if (!dengeleyiciler.empty())
            logLine(QStringLiteral("PROXY protocol headers expected from %1").arg(p.value(proxyFromOpt)));
        net::Server rpc(registry, opt);
        rpc.start();
        // The gauge lambda reads rpc by reference, which is why the web side serving /metrics is
        // stopped before rpc at shutdown.
        server::olcum::sunucuGostergeleri(olcumler, store, [&rpc]() { return rpc.connectionCount(); });
        // rpc.port() reports the port actually in use after start().
        logLine(QStringLiteral("remote methods on port %1").arg(rpc.port()));

        // Created before the handlers are installed, so onSignal always has a valid descriptor.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) != 0)
            return fail(QStringLiteral("cannot create the signal pipe"));
        QSocketNotifier notifier(g_signalFd[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&]() {
            char c = 0;
            // One byte stands for one signal; a failed read is ignored.
            if (::read(g_signalFd[0], &c, 1) != 1)
                return;
            // SIGHUP reopens the log file; any other byte, from SIGTERM or SIGINT, ends the event
            // loop.
            if (c == SIGHUP) {
                // Log rotation: the file was moved away; the lines go to a new one of its name.
                if (!g_gunlukDosyasi)
                    return;
                QString neden;
                if (g_gunlukDosyasi->yenidenAc(&neden))
                    logLine(QStringLiteral("log file opened again"));
                else
                    logLine(QStringLiteral("SIGHUP: ") + neden + QStringLiteral("; still writing to the old file"));
                return;
            }
            logLine(QStringLiteral("stopping"));
            app.quit();
        });
        // Installed only now, after both servers started; until here SIGTERM and SIGINT keep their
        // default action and SIGHUP stays ignored.
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        std::signal(SIGHUP, onSignal);
        const int rc = app.exec();
        // Shutdown order: web side, then remote methods, then outbox delivery; the store goes
        // last, when this block ends.
        if (web)
            web->durdur(); // the metrics page reads the remote-method server
        rpc.stop();
        if (postaci)
            postaci->durdur();
        logLine(QStringLiteral("stopped"));
        // exec()'s status becomes the exit status.
        return rc;
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
