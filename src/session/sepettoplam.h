#pragma once
// Totals of cart-like lists (the cart, an order's detail, the order balances): running sums of
// TUTAR and INDIRIMTUTAR rounded after every line, net = sum − discount, VAT = the sum over the
// VAT rates (KDV of each line, 20 % when it has none) of that rate's net × the rate, grand
// total = net + VAT.

#include <QString>

namespace data {
class ClientDataSet;
}

struct TSepetToplam {
    double ara = 0;   // TUTAR of the counted lines
    double ind = 0;   // INDIRIMTUTAR of the counted lines
    double net = 0;   // ara − ind
    double vergi = 0; // VAT of net at the lines' own rates
    double genel = 0; // net + vergi
};

// Which lines count: the cart counts its marked lines (SEC = 1), the history lists every line.
enum class ToplamSatirlari { Isaretliler, Hepsi };

// Walks the lines in dataset order from the first; the cursor stays at the end. A closed
// dataset gives zeros.
TSepetToplam SepetToplamiHesapla(data::ClientDataSet &ds, ToplamSatirlari satirlar = ToplamSatirlari::Isaretliler);

// An amount as the totals panel shows it ("#,###,##0.00" in the current locale).
QString TutarYazisi(double value);
// A grand total of the history windows: at least two digits before the separator
// ("#,###,##00.00": 5,5 → 05,50).
QString GenelToplamYazisi(double value);
