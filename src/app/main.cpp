#include "app/tform1.h"

#include "content/tformistekyeni.h"

#include "platform/services/mesaj.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/theme.h"
#include "session/kimlik.h"
#include "session/kurulum.h"
#include "session/ortak.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <cstring>

namespace {

const char *const kYardim =
    "Usage: kolvex [OPTION]...\n"
    "The ordering program of an automotive spare-parts distributor's customers and sales\n"
    "representatives: log in, search parts with your prices and stock state, fill the cart,\n"
    "send orders and follow your account.\n"
    "\n"
    "Options:\n"
    "  --sunucu HOST[:PORT]   the distributor's server (127.0.0.1:9090)\n"
    "  --web ADDRESS          the distributor's web site (http://127.0.0.1:8080/)\n"
    "  --indirme ADDRESS      the server of the program update download\n"
    "  --disip ADDRESS        the page that tells this computer's outside address\n"
    "  --bilgisayar-id        print this computer's ID and exit\n"
    "  -h, --help             print this help and exit\n"
    "  -v, --version          print the version and exit\n"
    "Qt's own options (such as -platform or -style) are accepted too.\n"
    "\n"
    "The installation settings (section [kurulum]: sunucu, web, indirme, disip, imzaanahtari)\n"
    "are read from " KOLVEX_SYSCONFDIR "/kurulum.ini, kurulum.ini beside the program and\n"
    "~/.config/kolvex/kurulum.ini, each over the one before; the options win over them.\n";

} // namespace

int main(int argc, char *argv[])
{
    // Support staff and the demo launcher read the computer ID without starting the window;
    // the help and the version need no display either.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bilgisayar-id") == 0) {
            std::printf("%s\n", BilgisayarIDVer().toUtf8().constData());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kYardim, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::puts("kolvex " KOLVEX_VERSION);
            return 0;
        }
    }
    // Embedded web pages need shared GL contexts (and no sandbox as root) before the application exists.
    WebMotoruHazirla();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolvex Otomotiv B2B"));
    QApplication::setApplicationVersion(QStringLiteral(KOLVEX_VERSION));
    // The desktop's menu entry and icon belong to this window (Wayland's app id, the taskbar).
    QGuiApplication::setDesktopFileName(QStringLiteral(KOLVEX_APP_ID));
    QApplication::setWindowIcon(widgets::programIcon());

    // The user's locale decides the separators; a system without one gets Turkish.
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));

    QString error;
    const Kurulum settings = Kurulum::yukle(QApplication::arguments().mid(1), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "kolvex: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    setKurulum(settings);
    UzakBildirimleriniKur();

    QString styleError;
    if (!widgets::applyTheme(app, &styleError))
        services::ShowMessage(QStringLiteral("\"Sapphire Kamri\" görünümü uygulanamadı: ") + styleError);

    TForm1 form;
    if (!form.FormCreate())
        return 0;
    form.showMaximized();
    return app.exec();
}
