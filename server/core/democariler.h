#pragma once
// The demo's customers: three representatives and the accounts they serve, with Turkish firm
// names, contacts, addresses, tax numbers, discounts and terms.

#include "demokatalog.h"

#include <map>
#include <vector>

namespace server::demo {

struct Cariler {
    std::vector<int> saticilar;    // representatives, in their order
    std::vector<int> hesaplar;     // accounts, DEMO's first
    std::map<int, int> saticisi;   // account -> its representative
};

// The representatives and sayi accounts, the i-th served by representative i % 3; some with
// discounts per brand or prices of their own for parts of stoklar. The dice z draw what the
// accounts always had, so that what follows them stays put; the finer details (firm names
// other than DEMO's, codes, second fax, term checks) come from dice of their own seeded with
// tohum.
Cariler cariler(QSqlDatabase &d, Zar &z, quint64 tohum, int sayi, const std::vector<int> &stoklar);

} // namespace server::demo
