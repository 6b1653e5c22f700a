#pragma once
// "Tekrar Sipariş Ver": every line of a past order sent to the cart again, each part taken by
// its stock number from a search by its code (or OEM number), at today's prices; the quick
// order's review window shows the outcomes ("Artık satılmıyor" for a part no longer offered).

#include "gecmisbaglam.h"

#include "ordering/hizlisiparis.h"

#include <QList>

class QWidget;

namespace data {
class ClientDataSet;
}

namespace gecmis {

// The lines to send for an order's lines (SiparisAyrintisi2: STOKNO, BARKOD, OEMNO, STOKADI,
// MIKTAR), in their order.
QList<siparis::Girdi> TekrarSiparisSatirlari(const data::ClientDataSet &satirlar);

// Sends the lines and shows the review modally (owned by `sahibi`); the cart's owner hears of a
// change through `b.sepetDegisti`.
void TekrarSiparisVer(const TGecmisBaglam &b, const data::ClientDataSet &satirlar, int idno, QWidget *sahibi);
// The same for an order by its number: its lines are loaded first (the connection message when
// that cannot connect, and nothing else happens).
void TekrarSiparisVer(const TGecmisBaglam &b, int idno);

} // namespace gecmis
