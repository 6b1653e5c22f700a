// The pictures the client decodes from server data: part photos (ResimVer5) and opening
// advertisements (hexadecimal text, JPEG), banners (any format, animated ones through
// widgets::AnimatedPicture), the lower banner and the announcement pictures.
#include "platform/widgets/animatedpicture.h"
#include "remote/records/mobilstokunit.h"

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

QApplication *g_uygulama = nullptr;
widgets::AnimatedPicture *g_resim = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_LOGGING_RULES", "*=false", 1);
    g_uygulama = new QApplication(*argc, *argv);
    g_resim = new widgets::AnimatedPicture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QImage jpeg;
    (void)jpeg.loadFromData(bytes, "JPG");
    QImage herhangi;
    (void)herhangi.loadFromData(bytes);
    QPixmap bitmap;
    (void)bitmap.loadFromData(bytes);
    g_resim->load(bytes);
    g_resim->load(QByteArray());

    try {
        QImage reklam;
        (void)reklam.loadFromData(HexCoz(QString::fromLatin1(bytes)), "JPG");
    } catch (const std::exception &) {
    }
    return 0;
}
