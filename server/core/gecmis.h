#pragma once
// The account's orders: the order list, order lines, and the open balances of orders with
// their changes.

#include "store.h"

#include "remote/records/baglantiu.h"

namespace server::gecmis {

// Columns of an order list; the report form (RaporAlinanSiparisler) leads with SATICIADI,
// has IDNO as a number and TARIH as a date, and no notes.
ResultTable siparisListesiTablosu(bool rapor);
// The orders matching where (siparisler as o, cariler as c) in t, with their totals from their
// lines.
ResultTable siparisListesi(QSqlDatabase &d, ResultTable t, const QString &where, const QVariantList &params,
                           bool rapor);

// OncekiSiparisler: the account's orders, newest first.
ResultTable siparisler(Store &store, int carino);
// SiparisAyrintisi2: the lines of one order of the account.
ResultTable siparisAyrintisi(Store &store, int carino, int idno);
// SiparisAytintisiDip: the notes and choices of an order; account 0 stands for any account.
TSiparisDipAyrinti siparisNotlari(Store &store, int carino, int idno);
// TumSiparislerVer: every order line of the account, or of one part (stokno 0: all parts).
ResultTable tumSiparisler(Store &store, int carino, int stokno);

// BakiyelerVer2: the open quantities of the account's open orders, valued by what is open.
ResultTable bakiyeler(Store &store, int carino);
// The balance changes act on a line BakiyelerVer2 lists for the session's account, which the
// session's user may work for, and on its part (stokno 0: any). 1 when the change was made,
// 0 when it was refused and nothing changed.
// BakiyeDuzenle: closes an open line (open quantity 0).
int bakiyeSil(Store &store, const TSonucBilgisi &oturum, int stokno, int siparisSirano);
// BakiyeDegistir: sets the open quantity (above 0); the ordered one becomes delivered + open.
int bakiyeDegistir(Store &store, const TSonucBilgisi &oturum, int stokno, int siparisSirano, double bakiye);
// BakiyeFiyatDegistir: price (above 0) and first discount (0-100) of an open line; type 2 users
// only.
int bakiyeFiyatDegistir(Store &store, const TSonucBilgisi &oturum, int stokno, int siparisSirano, double fiyat,
                        double ind);

} // namespace server::gecmis
