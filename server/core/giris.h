#pragma once
// Login: the session record a registered computer gets.

#include "store.h"

#include "remote/records/baglantiu.h"

namespace server::giris {

// BuyukGetir. Also an unknown computer learns the offered client version (setting "surum"),
// so that the update check comes before the account request form.
TSonucBilgisi oturumBilgisi(Store &store, const QString &idsi);

} // namespace server::giris
