/*
 * Builds the quick order's input lines from a past order's lines and opens the quick order window
 * for them. TekrarSiparisSatirlari turns each row into a siparis::Girdi; the first
 * TekrarSiparisVer overload runs the window modally on those lines, and the second first loads the
 * order's lines from the server.
 */
#include "tekrarsiparis.h"

#include "ordering/thizlisiparis.h"
#include "platform/dataset/clientdataset.h"
#include "platform/services/services.h"
#include "remote/records/baglantiu.h"
#include "remote/uzakcagri.h"
#include "session/ortak.h"

#include <QLocale>

#include <cmath>

namespace gecmis {

QList<siparis::Girdi> TekrarSiparisSatirlari(const data::ClientDataSet &satirlar)
{
    QList<siparis::Girdi> l;
    if (!satirlar.Active())
        return l;
    // A missing field or a null value reads as an empty string here and as 0 in `sayi`, so a row
    // never fails to convert.
    auto yazi = [&](int r, const char *alan) {
        const int k = satirlar.FieldIndex(QString::fromLatin1(alan));
        return k < 0 || satirlar.isNull(r, k) ? QString() : satirlar.textValue(r, k).trimmed();
    };
    auto sayi = [&](int r, const char *alan) {
        const int k = satirlar.FieldIndex(QString::fromLatin1(alan));
        return k < 0 || satirlar.isNull(r, k) ? 0.0 : satirlar.realValue(r, k);
    };
    for (int r = 0; r < satirlar.RecordCount(); ++r) {
        siparis::Girdi g;
        // Line numbers start at 1, in the dataset's row order.
        g.satirNo = r + 1;
        g.stokno = int(sayi(r, "STOKNO"));
        g.yedekKod = yazi(r, "OEMNO");
        g.kod = yazi(r, "BARKOD");
        // When BARKOD is blank the OEM number is used as the search code.
        if (g.kod.isEmpty())
            g.kod = g.yedekKod;
        g.adi = yazi(r, "STOKADI");
        g.miktar = sayi(r, "MIKTAR");
        // Written in the default locale with up to 15 significant digits.
        g.miktarYazisi = QLocale().toString(g.miktar, 'g', 15);
        // Zero, negative, NaN and infinite quantities are marked invalid but still kept as lines.
        g.miktarGecerli = std::isfinite(g.miktar) && g.miktar > 0;
        l.append(g);
    }
    return l;
}

void TekrarSiparisVer(const TGecmisBaglam &b, const data::ClientDataSet &satirlar, int idno, QWidget *sahibi)
{
    THizliSiparis pencere(THizliSiparisBaglami{b.bagc, b.sbilgi, b.sepetDegisti}, sahibi);
    pencere.TekrarSiparisIcin(TekrarSiparisSatirlari(satirlar),
                              QStringLiteral("Tekrar Sipariş Ver (Sipariş No %1)").arg(idno));
    pencere.Baslat();
    // The window is a local, so it must stay modal: it is destroyed when this function returns.
    services::current().execModal(pencere);
}

void TekrarSiparisVer(const TGecmisBaglam &b, int idno)
{
    data::ClientDataSet satirlar;
    // On a failed call the notifying mode has already told the user, and no window opens.
    if (!UzakCagri(b.bagc, Acilis::Bildir,
                   [&](TServerMethods1Client &p) { SatirlariDoldur(p.SiparisAyrintisi2(b.sbilgi.CARINO, idno), satirlar); }))
        return;
    TekrarSiparisVer(b, satirlar, idno, b.anaPencere);
}

} // namespace gecmis
