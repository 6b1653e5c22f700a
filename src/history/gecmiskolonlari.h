#pragma once
// Column tables of the account-history grids, each in its order with captions, visibility,
// weights, widths, column-menu flags and display kinds, and the look the grids share.

#include "platform/grid/column.h"
#include "platform/grid/options.h"

namespace gecmis {

// Previous orders (`cxGridDBTableView2`).
QList<grid::Column> oncekiSiparisKolonlari();
// The lines of one order (`Tayrinti_siparis`).
QList<grid::Column> siparisAyrintiKolonlari();
// Order lines across orders (`Ttumsiparisler`).
QList<grid::Column> siparisHareketKolonlari();
// Open order balances (`Tbakiyesiparisler`).
QList<grid::Column> bakiyeKolonlari();
// The account statement (`cxGridDBTableView4`).
QList<grid::Column> ekstreKolonlari();
// An invoice's lines (`Tayrinti_fatura`).
QList<grid::Column> faturaKolonlari();
// A collection's rows (`Tayrinti_tahsilat`); the headers show the field names.
QList<grid::Column> tahsilatKolonlari();

// Read-only, incremental search, rows and header 40 high, footer, header filters and the
// column menu.
grid::ViewOptions gecmisSecenekleri();
// 13-pixel program font, bold Arial header.
grid::Styles gecmisStilleri(int pikselBoyu = 13);

} // namespace gecmis
