#pragma once
// The catalogue: parts with the customer's prices, new parts, campaigns and pictures.

#include "store.h"

#include "remote/records/baglantiu.h"

namespace server::katalog {

// The parts matching where (on stoklar as s), priced for the account: its price list,
// account prices, discounts per brand or its own, and campaigns when kampanyaVar. An unknown
// account gets list prices. Ordered by code, at most limit rows. Without miktarlar the stock
// quantities (KALAN, ALINANSIPARIS, VERILENSIPARIS) are 0: they are for representatives.
ResultTable stokListesi(Store &store, const QString &where, const QVariantList &whereParams, int carino,
                        bool kampanyaVar, int limit, bool miktarlar = true);

// StokAraGetir: every word of kod in the part's search key, at most arama_siniri rows, the best
// first: the whole text as a code, OEM number, producer code or barcode; then names starting
// with the words; names holding them; the rest. In stock first within each, then by code.
ResultTable stokAra(Store &store, const QString &kod, const TSonucBilgisi &bilgi);
// YenilerVer2.
ResultTable yeniler(Store &store, int carino);
// KampanyaliVer2: none for type 4 users (satici).
ResultTable kampanyalilar(Store &store, int carino, int satici);
// ResimVer5: the part's JPEG, empty when it has none.
QByteArray resim(Store &store, int stokno, qint64 &boy);

} // namespace server::katalog
