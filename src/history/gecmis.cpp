// The ways into the history windows: each window is made for one showing, loaded before it is
// shown and freed when it closes.

#include "gecmisbaglam.h"

#include "tayrinti_fatura.h"
#include "tayrinti_siparis.h"
#include "tayrinti_tahsilat.h"
#include "tbakiyesiparisler.h"
#include "tekrarsiparis.h"
#include "ttumsiparisler.h"

#include "platform/services/services.h"
#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"

namespace gecmis {

void SiparisAyrintisiGoster(const TGecmisBaglam &b, int idno)
{
    // The window is a local object: it is loaded, shown through execModal and destroyed when this
    // function returns.
    Tayrinti_siparis pencere(b.anaPencere);
    pencere.cariKodu = b.sbilgi.carikod;
    pencere.cariAdi = b.sbilgi.CariAdi;
    // A failed load returns before anything is shown.
    if (!pencere.Yukle(b.bagc, b.sbilgi.CARINO, idno))
        return;
    pencere.SepetHesapla();
    // The lambda is stored in the window itself, so its references to b and to pencere stay valid
    // for as long as the window exists.
    pencere.tekrarSiparisVer = [&b, &pencere, idno] { TekrarSiparisVer(b, pencere.sepet, idno, &pencere); };
    services::current().execModal(pencere);
}

void SiparisHareketleriGoster(const TGecmisBaglam &b, int stokno)
{
    Ttumsiparisler pencere(b.anaPencere);
    pencere.bilgi = &b.sbilgi;
    pencere.stokno = stokno;
    // This window gets its own clone of the connection; the balances window below is given the
    // main connection itself.
    pencere.bagim = b.bagc.Clone();
    pencere.RolDuzeniUygula(b.sbilgi.MusteriTipi);
    if (!pencere.Getir())
        return;
    pencere.Goster();
    services::current().execModal(pencere);
}

void BakiyeSiparisleriGoster(const TGecmisBaglam &b)
{
    Tbakiyesiparisler pencere(b.anaPencere);
    pencere.bagim = &b.bagc;
    pencere.bilgi = b.sbilgi;
    pencere.RolDuzeniUygula(b.sbilgi.MusteriTipi, Tbakiyesiparisler::Yer::Pencere);
    if (!pencere.BakiyeAlalim())
        return;
    pencere.Goster();
    services::current().execModal(pencere);
}

HareketTuru HareketTuruBul(const QString &turadi)
{
    // The exact names are tested before the "Fatura" substring, so a text matching both counts as
    // a payment.
    if (turadi == QLatin1String("Tediye") || turadi == QLatin1String("Tahsilat"))
        return HareketTuru::Tahsilat;
    if (turadi.contains(QLatin1String("Fatura")))
        return HareketTuru::Fatura;
    return HareketTuru::Yok;
}

void HareketiGoster(const TGecmisBaglam &b, const QString &turadi, int idno)
{
    switch (HareketTuruBul(turadi)) {
    case HareketTuru::Fatura: {
        Tayrinti_fatura pencere(b.anaPencere);
        if (!pencere.Yukle(b.bagc, b.sbilgi.CARINO, idno))
            return;
        // Loading comes first, so EnIyile works on loaded content before the window is shown.
        pencere.EnIyile();
        services::current().execModal(pencere);
        return;
    }
    case HareketTuru::Tahsilat: {
        Tayrinti_tahsilat pencere(b.anaPencere);
        if (!pencere.Yukle(b.bagc, idno))
            return;
        pencere.EnIyile();
        // The connection is handed to the window only after a successful load; Yukle receives it
        // as an argument.
        pencere.con = &b.bagc;
        services::current().execModal(pencere);
        return;
    }
    // Every other type opens nothing.
    case HareketTuru::Yok:
        return;
    }
}

} // namespace gecmis
