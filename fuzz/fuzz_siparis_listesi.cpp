// Order lists a shop hands in: text in any of the encodings read (UTF-8, UTF-16, Windows-1254)
// and .xlsx workbooks (zip archives of XML parts). Input: the file's bytes.
#include "ordering/siparislistesi.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Denetle(const siparis::OkunanListe &l, bool sirali)
{
    int onceki = 0;
    for (const siparis::ListeSatiri &s : l.satirlar) {
        if (s.miktarGecerli && !(std::isfinite(s.miktar) && s.miktar > 0))
            std::abort();
        if (s.kod.isEmpty() && s.miktarYazisi.isEmpty())
            std::abort(); // blank lines are left out
        if (s.satirNo < 1 || (sirali && s.satirNo < onceki)) // a sheet's rows may come in any order
            std::abort();
        onceki = s.satirNo;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Denetle(siparis::CsvOku(bytes), true);
    if (bytes.startsWith("PK")) {
        try {
            Denetle(siparis::XlsxOku(bytes), false);
        } catch (const siparis::ListeHatasi &h) {
            if (h.mesaj.isEmpty())
                std::abort();
        }
    }
    double d = 0;
    const QString yazi = QString::fromUtf8(bytes.left(64));
    if (siparis::MiktarOku(yazi, d) && !std::isfinite(d))
        std::abort();
    return 0;
}
