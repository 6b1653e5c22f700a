#include "app/tform1.h"

#include "content/tformistekyeni.h"

#include "platform/services/mesaj.h"
#include "platform/widgets/theme.h"
#include "session/kimlik.h"
#include "session/kurulum.h"
#include "session/ortak.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Support staff and the demo launcher read the computer ID without starting the window.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bilgisayar-id") == 0) {
            std::printf("%s\n", BilgisayarIDVer().toUtf8().constData());
            return 0;
        }
    }
    // Embedded web pages need shared GL contexts (and no sandbox as root) before the application exists.
    WebMotoruHazirla();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolvex Otomotiv B2B"));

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
