#pragma once
// Cart lines and order lines as the client shows them: the shared columns, and how one line
// fills them. The cart (sepet) and the order history (gecmis) both list lines this way.

#include "pricing.h"
#include "resulttable.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace server {

// The stock fields a line shows, selected as one block after the line's own fields.
inline constexpr const char *kSatirStokAlanlari =
    "s.finishkod, s.oemno, s.oem1, s.oem2, s.oem3, s.oem4, s.ureticikodu, s.digeradi, s.dpkod, s.marka, s.model,"
    " s.anagrup, s.ozelkod, s.pkod, s.durum, s.kalan";

// Columns of cart lines (SEC first), or with siparis those of order lines and balances
// (TESLIM, KARGO, ... last).
ResultTable satirTablosu(bool siparis);

struct Satir {
    QDateTime tarih;
    QVariant sirano, idno, carino, stokno, barkod, stokadi, veren, verenAdi, carikod, cariadi;
    QVariant teslimid = 0, kargoid = 0, aciklama = QString();
    double miktar = 0;
    double adet = 0; // the quantity the amounts are computed for
    double fiyat = 0;
    Iskontolar isk{};
    double kdv = 0;
};

// Writes the shared columns of row r; the stock block of the query starts at column stokAlani.
void satirYaz(ResultTable &t, int r, const Satir &s, const QSqlQuery &q, int stokAlani);

} // namespace server
