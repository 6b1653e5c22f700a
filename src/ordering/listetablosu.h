#pragma once
// Shared between the text and the .xlsx readers of an order list: the cells of a sheet or of a
// separated text, turned into list lines. Not for use outside the reader.

#include "siparislistesi.h"

namespace siparis::ic {

struct Hucre {
    int sutun = 0;       // 0-based column
    QString yazi;        // the cell as text (a number as the digits a person would type)
    bool sayi = false;   // a numeric cell of a sheet: `deger` holds its value
    double deger = 0;
};

struct TabloSatiri {
    int no = 0;              // 1-based line or row number in the source
    QList<Hucre> hucreler;   // sparse, in column order
};

// Header row (first non-blank row) or none, the code and quantity columns, blank lines left out.
// `virgulAyrimli`: the rows come from comma-separated text, where an unquoted decimal comma
// splits a quantity in two ("ABC,2,5" among lines of two fields is ABC with 2,5).
OkunanListe SatirlaraCevir(const QList<TabloSatiri> &tablo, bool virgulAyrimli = false);

} // namespace siparis::ic
