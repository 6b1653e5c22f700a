#pragma once
// The representative's tools: his accounts, the accounts waiting in a state, and the counters
// of the status buttons.

#include "store.h"

#include "remote/records/baglantiu.h"

namespace server::temsilci {

// CariAra: the user's accounts whose search key holds every word of aranan.
ResultTable cariAra(Store &store, const TSonucBilgisi &oturum, const QString &aranan);
// CariSepetVer: the user's accounts with a cart (n 1) or with an order in state n (2-7).
ResultTable cariSepetleri(Store &store, const TSonucBilgisi &oturum, int n);
// SepetSayisi: how many of the user's accounts have a cart.
int sepetSayisi(Store &store, const TSonucBilgisi &oturum);
// TusSonuclariVer: the orders of the user's accounts counted by state.
TTusSonuclari tusSonuclari(Store &store, const TSonucBilgisi &oturum);

} // namespace server::temsilci
