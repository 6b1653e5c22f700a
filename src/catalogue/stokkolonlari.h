#pragma once
// Column tables, view options and styles of the three stock grids (stock list, new stock,
// campaign stock), and the price-information cell of the stock list.

#include "platform/grid/column.h"
#include "platform/grid/options.h"

#include <QStringList>

namespace katalog {

// Name of the drawn price-information column of the stock list.
inline constexpr const char *kFiyatBilgisi = "cxGrid1DBTableView1FiyatBilgisi";

// The stock-state picture cell (DURUM 0–5) of every grid that lists parts.
grid::Kind durumResmi();

QList<grid::Column> stokListesiKolonlari();
QList<grid::Column> yeniStokKolonlari();
QList<grid::Column> kampanyaliKolonlari();

grid::ViewOptions stokListesiSecenekleri();
grid::Styles stokListesiStilleri();
grid::ViewOptions yeniStokSecenekleri();
grid::Styles yeniStokStilleri();
grid::ViewOptions kampanyaliSecenekleri();
grid::Styles kampanyaliStilleri();

// The four stock-list price columns that the width layout shows on a wide window.
QStringList genisFiyatKolonlari();

// Lines of the price-information cell: list price, campaign price (only when above 0), net
// price and the price with VAT, each "#,###,##0.00". A NULL price keeps its caption without a
// number; a NULL campaign price counts as none.
struct FiyatBilgisiDegerleri {
    QVariant liste, kampanya, net, kdvDahil; // invalid QVariant = NULL
};
QStringList fiyatBilgisiSatirlari(const FiyatBilgisiDegerleri &d);
// The text as the cell gives it: every line ended by "\r\n".
QString fiyatBilgisiMetni(const FiyatBilgisiDegerleri &d);

} // namespace katalog
