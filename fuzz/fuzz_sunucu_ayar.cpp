// The server's settings file: any bytes give arguments or an error with a line inside the text.
#include "core/sunucuayari.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace server::ayar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView metin(reinterpret_cast<const char *>(data), qsizetype(size));
    // "demo" is a flag and "db", "port" and "smtp-url" take a value; every other key is unknown.
    const SecenekSorgusu tur = [](const QString &k) {
        if (k == QLatin1String("demo"))
            return SecenekTuru::Bayrak;
        if (k == QLatin1String("db") || k == QLatin1String("port") || k == QLatin1String("smtp-url"))
            return SecenekTuru::Degerli;
        return SecenekTuru::Bilinmiyor;
    };
    const Sonuc s = ayarMetniniCoz(metin, tur);
    if (s.gecerli()) {
        // Every argument of a valid result must start with "--" and hold no line end or NUL
        // character.
        for (const QString &a : s.argumanlar)
            if (!a.startsWith(QLatin1String("--")) || a.contains(u'\n') || a.contains(QChar(0)))
                std::abort();
    } else if (s.hataSatiri < 0 || qsizetype(s.hataSatiri) > metin.count('\n') + 1) {
        // An error line must lie between 0 and the line count. For example, "a\nb" has one line
        // end, so at most 2.
        std::abort();
    }
    return 0;
}
