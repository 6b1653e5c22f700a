#pragma once
// From a stock row to the server's cart: the double-click decision between adding and changing,
// filling the add-to-cart dialog, the part's picture and sending the new line. Main thread.

#include "katalogbaglam.h"

class QLabel;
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

// Fetches the part's picture over `bagc` into the picture label; the placeholder stays when
// there is none, when it cannot be fetched or decoded.
void StokResmiYukle(TSQLConnection &bagc, int stokno, QLabel *Image1);

// Sends the list's current record with the quantity (SepetEkle2); reloads the cart on result 1.
// Any other result shows "Ürün sepete eklenemedi !"; false when the line was not added.
bool SepeteSatirGonder(const TKatalogBaglam &b, const data::ClientDataSet &liste, double miktar);

} // namespace katalog
