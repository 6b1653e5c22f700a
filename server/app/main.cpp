// kolvex-server: the distributor server with its database, remote methods and web side.

#include "core/demodata.h"
#include "core/postaci.h"
#include "core/store.h"
#include "core/tservermethods1.h"
#include "core/webside.h"
#include "core/yonetim.h"
#include "core/yontemkaydi.h"
#include "platform/net/server.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalFd[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFd[1], &c, 1);
}

void logLine(const QString &text)
{
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + text + u'\n';
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int fail(const QString &text)
{
    std::fputs(QString(QStringLiteral("kolvex-server: ") + text + u'\n').toUtf8().constData(), stderr);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Pictures and PDFs are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kolvex-server"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Kolvex distributor server.\n\nCommands (default: serve):\n"
        "  serve                          serve the remote methods and the web side\n"
        "  register-computer ID USER      register a computer ID for a user\n"
        "  list-users                     list the users and their computers\n"
        "  set-version N                  set the client version offered at login\n"
        "  add-user NAME PASSWORD TYPE    add a user (TYPE 0-4; --account, --rep, --mail)\n"
        "  outbox                         list the outbox: requests and mails, sent or waiting\n\n"
        "Requests and mails from the clients wait in the outbox. With --smtp-url, --smtp-from and\n"
        "--mail-to the server delivers each of them once to the --mail-to mailbox, retrying while\n"
        "the relay fails. The relay login comes only from --smtp-credentials: a file with\n"
        "\"user:password\" (or the user and the password on two lines) that only its owner may read."));
    p.addHelpOption();
    const QString defaultDb =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("kolvex.db"));
    QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("SQLite file or PostgreSQL connection string."),
                             QStringLiteral("path-or-url"), defaultDb);
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Remote-method port (9090)."), QStringLiteral("n"),
                               QStringLiteral("9090"));
    QCommandLineOption httpOpt(QStringLiteral("http-port"), QStringLiteral("Web side port (8080, 0 = off)."),
                               QStringLiteral("n"), QStringLiteral("8080"));
    QCommandLineOption addrOpt(QStringLiteral("address"), QStringLiteral("Address to listen on (0.0.0.0)."),
                               QStringLiteral("ip"), QStringLiteral("0.0.0.0"));
    QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Seed the demo data into an empty database."));
    QCommandLineOption setupOpt(QStringLiteral("setup-dir"), QStringLiteral("Folder holding KolvexSetup.exe."),
                                QStringLiteral("dir"));
    QCommandLineOption threadsOpt(QStringLiteral("threads"), QStringLiteral("Connections served at once (32)."),
                                  QStringLiteral("n"), QStringLiteral("32"));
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
    QCommandLineOption smtpCredOpt(QStringLiteral("smtp-credentials"),
                                   QStringLiteral("File with the relay's user and password (mode 600)."),
                                   QStringLiteral("file"));
    QCommandLineOption partialOpt(QStringLiteral("accept-partial-records"),
                                  QStringLiteral("Accept session records that carry only a user number (unsafe)."));
    QCommandLineOption bindingOpt(QStringLiteral("address-binding"),
                                  QStringLiteral("Methods without a session record: off, log or strict (strict)."),
                                  QStringLiteral("mode"), QStringLiteral("strict"));
    p.addOptions({dbOpt, portOpt, httpOpt, addrOpt, demoOpt, setupOpt, threadsOpt, accountOpt, repOpt, mailOpt,
                  smtpUrlOpt, smtpFromOpt, mailToOpt, smtpCredOpt});
    p.addOptions({partialOpt, bindingOpt});
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("serve (default) or an admin command."));
    p.process(app);

    const QStringList args = p.positionalArguments();
    const QString command = args.value(0, QStringLiteral("serve"));
    // The relay settings are checked before anything else happens.
    std::optional<server::posta::Ayarlar> posta;
    if (command == QLatin1String("serve") &&
        (p.isSet(smtpUrlOpt) || p.isSet(smtpFromOpt) || p.isSet(mailToOpt) || p.isSet(smtpCredOpt))) {
        if (!p.isSet(smtpUrlOpt) || !p.isSet(smtpFromOpt) || !p.isSet(mailToOpt))
            return fail(QStringLiteral("mail delivery needs --smtp-url, --smtp-from and --mail-to together"));
        server::posta::Ayarlar a;
        a.url = p.value(smtpUrlOpt);
        a.gonderen = p.value(smtpFromOpt).trimmed();
        a.alici = p.value(mailToOpt).trimmed();
        if (const QString hata = server::posta::ayarHatasi(a); !hata.isEmpty())
            return fail(hata);
        if (p.isSet(smtpCredOpt)) {
            try {
                const server::posta::Kimlik k = server::posta::kimlikDosyasi(p.value(smtpCredOpt));
                a.kullanici = k.kullanici;
                a.sifre = k.sifre;
            } catch (const std::exception &e) {
                return fail(QString::fromUtf8(e.what()));
            }
        }
        posta = std::move(a);
    }
    const std::optional<server::erisim::BaglamaKipi> baglama = server::erisim::baglamaKipi(p.value(bindingOpt));
    if (!baglama)
        return fail(QStringLiteral("--address-binding must be off, log or strict"));
    try {
        server::Store store(p.value(dbOpt));
        store.migrate();
        // With --demo an empty database is seeded first, also for an admin command
        // ("--demo register-computer ID DEMO" prepares a fresh demo in one step).
        if (p.isSet(demoOpt) && store.isEmpty()) {
            logLine(QStringLiteral("seeding the demo data into ") + store.describe());
            server::demoVerisiYukle(store);
            logLine(QStringLiteral("demo data ready; demo logins (computer ID, user, password):"));
            for (const server::DemoKullanici &u : server::demoKullanicilari())
                logLine(QStringLiteral("  %1  %2 / %3  type %4, %5")
                            .arg(QString::fromUtf8(u.bilgisayarId), QString::fromUtf8(u.adi), QString::fromUtf8(u.sifre))
                            .arg(u.musteriTipi)
                            .arg(QString::fromUtf8(u.aciklama)));
        }

        if (command == QLatin1String("register-computer")) {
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
            k.musteriTipi = args.value(3).toInt(&ok);
            k.carino = p.value(accountOpt).toInt();
            k.saticino = p.value(repOpt).toInt();
            k.mail = p.value(mailOpt);
            if (args.size() != 4 || !ok)
                return fail(QStringLiteral("usage: add-user NAME PASSWORD TYPE [--account N] [--rep N] [--mail M]"));
            std::printf("user %d added\n", server::kullaniciEkle(store, k));
            return 0;
        }
        if (command == QLatin1String("outbox")) {
            for (const QString &line : server::posta::gidenKutusuListesi(store))
                std::printf("%s\n", line.toUtf8().constData());
            return 0;
        }
        if (command != QLatin1String("serve"))
            return fail(QStringLiteral("unknown command: ") + command);

        logLine(QStringLiteral("database: ") + store.describe());

        server::TServerMethods1 methods(store);
        {
            server::erisim::Ayarlar erisimAyari;
            erisimAyari.eksikKayit = p.isSet(partialOpt);
            erisimAyari.baglama = *baglama;
            methods.bekci().setAyarlar(erisimAyari);
            methods.bekci().setLog(logLine);
            if (erisimAyari.eksikKayit)
                logLine(QStringLiteral("WARNING: --accept-partial-records: session records are trusted on their user"
                                       " number alone; anyone who can reach the port can act as any user"));
            logLine(QStringLiteral("address binding: %1").arg(server::erisim::baglamaKipiAdi(*baglama)));
        }
        const QHostAddress address(p.value(addrOpt));
        std::unique_ptr<server::WebSitesi> web;
        const int httpPort = p.value(httpOpt).toInt();
        if (httpPort > 0) {
            web = std::make_unique<server::WebSitesi>(store, p.value(setupOpt), logLine);
            if (web->dinle(address, quint16(httpPort)) == 0)
                return fail(QStringLiteral("cannot listen for the web side on port %1").arg(httpPort));
            logLine(QStringLiteral("web side on port %1").arg(httpPort));
        }
        std::unique_ptr<server::posta::Postaci> postaci;
        if (posta) {
            const QString relay = QUrl(posta->url).toDisplayString(QUrl::RemoveUserInfo);
            postaci = std::make_unique<server::posta::Postaci>(store, *posta, logLine);
            postaci->baslat();
            logLine(QStringLiteral("outbox delivered through %1 to %2").arg(relay, posta->alici));
        } else {
            logLine(QStringLiteral("no mail relay (--smtp-url): requests and mails stay in the outbox"));
        }
        net::MethodRegistry registry;
        server::KayitSecenekleri kayit;
        kayit.log = [](const std::string &s) { logLine(QString::fromStdString(s)); };
        server::yontemleriKaydet(registry, methods, kayit);
        net::ServerOptions opt;
        opt.address = p.value(addrOpt).toStdString();
        opt.port = quint16(p.value(portOpt).toInt());
        opt.threads = std::max(1, p.value(threadsOpt).toInt());
        opt.log = [](const std::string &s) { logLine(QString::fromStdString(s)); };
        net::Server rpc(registry, opt);
        rpc.start();
        logLine(QStringLiteral("remote methods on port %1").arg(rpc.port()));

        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) != 0)
            return fail(QStringLiteral("cannot create the signal pipe"));
        QSocketNotifier notifier(g_signalFd[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&]() {
            char c;
            [[maybe_unused]] const auto n = ::read(g_signalFd[0], &c, 1);
            logLine(QStringLiteral("stopping"));
            app.quit();
        });
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        const int rc = app.exec();
        rpc.stop();
        if (postaci)
            postaci->durdur();
        logLine(QStringLiteral("stopped"));
        return rc;
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
