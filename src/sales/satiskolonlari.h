#pragma once
// Column tables of the representatives' grids: the customers of the customer selection and the
// two sales reports. Their headers show the field names.

#include "platform/grid/column.h"
#include "platform/grid/options.h"

namespace satis {

QList<grid::Column> cariKolonlari();
grid::ViewOptions cariSecenekleri();
grid::Styles cariStilleri();

// "Alınan Siparişler", grouped by SATICIADI (hidden).
QList<grid::Column> siparisRaporuKolonlari();
// "Satılan Stoklar".
QList<grid::Column> stokRaporuKolonlari();
grid::ViewOptions raporSecenekleri();

} // namespace satis
