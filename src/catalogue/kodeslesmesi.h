#pragma once
// Finding one part by a code typed by a person, read from a list or scanned, and sending it to
// the cart with the quantity: shared by the quick order, the reorder and the barcode counter.

#include <QList>
#include <QString>

class TServerMethods1Client;
class TSonucBilgisi;

namespace data {
class ClientDataSet;
}

namespace katalog {

// Which code columns of a stock row an exact match may use.
enum class KodAlanlari {
    Hepsi, // barcode, OEM numbers, producer code, finish code, price codes
    Barkod // BARKOD and BARKOD_BARKODNO only (a scanner reads nothing else)
};

// A code folded for comparison: Turkish letters folded as the search box does, upper case,
// blanks, '-', '.', '/' and '_' removed. "yf-1 23" and "YF123" fold alike.
QString KoduSadelestir(const QString &kod);

// Rows (0-based) of a stock search result whose code columns equal `kod` after folding; a
// column the result does not have is skipped. Empty for an empty code.
QList<int> TamEslesenSatirlar(const data::ClientDataSet &liste, const QString &kod,
                              KodAlanlari alanlar = KodAlanlari::Hepsi);

// The add-to-cart call for the current row of `liste` at the row's prices (the values the
// add-to-cart dialog sends) on an open proxy; returns the server's answer (1 = added). Throws
// data::DataSetError for a missing field before anything is sent.
int SepeteEkleCagrisi(TServerMethods1Client &proxy, const TSonucBilgisi &sbilgi, const data::ClientDataSet &liste,
                      double miktar);

// The cart line (0-based row of the cart dataset, "STOKNO") holding the part; -1 when none.
int SepetSatiriBul(const data::ClientDataSet &sepet, int stokno);

// The change call for the current line of the cart dataset with a new quantity and unit price,
// the values the cart's change dialog sends (SepetGuncelle2); returns the server's answer
// (1 = changed).
int SepetSatiriGuncelleCagrisi(TServerMethods1Client &proxy, const TSonucBilgisi &sbilgi,
                               const data::ClientDataSet &sepet, double miktar, double fiyat);

// What putting a quantity of a part into the cart did.
struct SepeteKoyma {
    bool artirildi = false; // the cart held the part: its line was raised
    double onceki = 0;      // the line's quantity before (0 for a new line)
    double yeni = 0;        // the quantity asked for the line
    int cevap = 0;          // the server's answer (1 = done)
};

// Puts `miktar` of the current row of `liste` into the cart whose rows are `sepet` (as the
// server holds them): raises the part's line at the line's own price when the cart holds it
// ("MIKTAR", "BIRIMFIYAT"), otherwise adds a line at the row's prices. Leaves `sepet` on the
// raised line.
SepeteKoyma SepeteKoyCagrisi(TServerMethods1Client &proxy, const TSonucBilgisi &sbilgi, data::ClientDataSet &sepet,
                             const data::ClientDataSet &liste, int stokno, double miktar);

} // namespace katalog
