#pragma once
// The cart and the order placed from it: cart lines, delivery and cargo choices, and the order.

#include "pricing.h"
#include "store.h"

#include "remote/records/baglantiu.h"

namespace server::sepet {

// SepetVer2: the account's cart lines.
ResultTable satirlar(Store &store, int carino);

// SepetEkle2: adds a part to the account's cart, or to its line when it is there already.
// Customers get the catalogue's price and discounts; representatives may set their own.
// 1 when added, 0 when refused.
int ekle(Store &store, const TSonucBilgisi &oturum, int carino, int stokno, double miktar, double fiyat,
         const Iskontolar &isk, int k);
// SepetGuncelle2: a line's quantity, and for representatives its price and discounts.
int guncelle(Store &store, const TSonucBilgisi &oturum, int carino, int sepetSirano, double miktar, double fiyat,
             const Iskontolar &isk);
// SepetSatirSil: one line of the session's account.
int satirSil(Store &store, const TSonucBilgisi &oturum, int satirno);
// SepetHepsiniSil: the session account's whole cart; the number of lines removed.
int hepsiniSil(Store &store, const TSonucBilgisi &oturum);
// SepetSecimGuncelle: marks a line for the next order, or unmarks it.
void secimGuncelle(Store &store, int sirano, int secim);

// TeslimVer and KargoVer: the delivery types (teslim_turleri) or the cargo types
// (kargo_turleri), ID and 8-bit ADI in their order.
ResultTable turListesi(Store &store, const QString &tabloAdi);
// KargolarVer: the cargo firms of a cargo type.
ResultTable kargoFirmalari(Store &store, int kargoTuru);

// SiparisKaydet: the marked lines of the account become an order in state Alindi, in one
// transaction; false and nothing changed when there is no marked line or a choice is wrong.
bool siparisKaydet(Store &store, const TSonucBilgisi &oturum, int carino, int teslim, int kargo,
                   const QString &aciklama, int kargoFirmasi);

} // namespace server::sepet
