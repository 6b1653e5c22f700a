#pragma once
// From a stock row to the server's cart: the double-click decision between adding and changing,
// filling the add-to-cart dialog, the part's picture and sending the new line. Main thread.

#include "katalogbaglam.h"

#include <QImage>
#include <QString>

#include <future>

class QWidget;
class Tstokayarinti;

namespace katalog {

// The list a stock row comes from.
enum class StokKaynagi { StokListesi, YeniStoklar, Kampanyali };

// Double-click on a stock row: locates stokno in the list's dataset, loads the cart when it is
// not open, and opens the change dialog when the cart holds the part, otherwise the add dialog.
void StokSatiriniAc(const TKatalogBaglam &b, StokKaynagi kaynak, data::ClientDataSet &liste, int stokno);

// Add mode on the list's current record (StokSatiriniSepeteEkle, YeniStokSatiriniSepeteEkle,
// KampanyaSatiriniSepeteEkle): picture, texts, prices, the modal dialog, and on OK the send.
void SatiriSepeteEkle(const TKatalogBaglam &b, StokKaynagi kaynak, data::ClientDataSet &liste);

// Fills the dialog from the list's current record; throws data::DataSetError for a missing field.
void EklemeIcinDoldur(Tstokayarinti &d, StokKaynagi kaynak, const data::ClientDataSet &liste, int musteriTipi);
// Fills the dialog from the cart's current line (change mode).
void DegistirmeIcinDoldur(Tstokayarinti &d, const data::ClientDataSet &sepet);

// The part's picture for the add-to-cart dialog: fetched over a clone of `bagc`, decoded and
// fitted to the dialog's picture place on a worker, started before the dialog is built (for the
// pixel ratio of `pencere`, the dialog's owner) so that both are done at once.
class StokResmi {
public:
    StokResmi(TSQLConnection &bagc, int stokno, const QWidget *pencere);
    // Waits for the worker, then shows the photo in the dialog. The placeholder stays when the
    // part has none, and when it cannot be fetched (the connection message) or decoded (the
    // error's message).
    void goster(Tstokayarinti &d);

private:
    struct Sonuc {
        enum class Durum { Yok, Var, Baglanamadi, Hata } durum = Durum::Yok;
        QImage resim;
        QString hata;
    };
    static Sonuc getir(TSQLConnection &klon, int stokno, QSize alan, qreal oran);
    std::future<Sonuc> m_is;
};

// Sends the list's current record with the quantity (SepetEkle2); reloads the cart on result 1.
// Any other result shows "Ürün sepete eklenemedi !"; false when the line was not added.
bool SepeteSatirGonder(const TKatalogBaglam &b, const data::ClientDataSet &liste, double miktar);

} // namespace katalog
