#pragma once
// The server's settings file: "key = value" lines with the names of the long options, read into
// command-line arguments that go before the real ones (so that those win).

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace server::ayar {

enum class SecenekTuru {
    Bilinmiyor, // no such option (or one the file may not set)
    Bayrak,     // an option without a value
    Degerli,    // an option with a value
};
using SecenekSorgusu = std::function<SecenekTuru(const QString &anahtar)>;

inline constexpr qsizetype kEnBuyukDosya = 1024 * 1024;
inline constexpr qsizetype kEnUzunSatir = 4096;

struct Sonuc {
    QStringList argumanlar; // "--key=value" and "--flag", in the file's order
    QString hata;           // empty when the text is good
    int hataSatiri = 0;     // the line of the error (1 = the first), 0 for the whole text
    bool gecerli() const { return hata.isEmpty(); }
};

// Reads a settings text. Blank lines and lines starting with # or ; are skipped; a value may be
// put in double quotes; a flag takes yes/no, true/false, on/off or 1/0, or stands alone. Refuses
// unknown keys, texts above 1 MiB, lines above 4096 bytes, invalid UTF-8 and control characters.
Sonuc ayarMetniniCoz(QByteArrayView metin, const SecenekSorgusu &tur);

} // namespace server::ayar
