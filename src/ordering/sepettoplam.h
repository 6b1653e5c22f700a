#pragma once
// Totals of the marked cart lines: running sums of TUTAR and INDIRIMTUTAR rounded after every
// line, net = sum − discount, a flat 20 % VAT on the net, grand total = net + VAT.

#include <QString>

namespace data {
class ClientDataSet;
}

struct TSepetToplam {
    double ara = 0;   // TUTAR of the marked lines
    double ind = 0;   // INDIRIMTUTAR of the marked lines
    double net = 0;   // ara − ind
    double vergi = 0; // 20 % of net
    double genel = 0; // net + vergi
};

// Walks the lines in dataset order from the first; the cursor stays at the end. A line counts
// when its SEC is 1; a closed dataset gives zeros.
TSepetToplam SepetToplamiHesapla(data::ClientDataSet &ds);

// An amount as the totals panel shows it ("#,###,##0.00" in the current locale).
QString TutarYazisi(double value);
