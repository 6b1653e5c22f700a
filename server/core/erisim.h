#pragma once
// Who may do what: the user behind a session record, and the accounts that user may work for.
// Every method that takes a session record asks here first.

#include "store.h"

#include "remote/records/baglantiu.h"

#include <QString>
#include <QVariantList>

namespace server::erisim {

struct Kullanici {
    int sirano = 0;
    QString adi;
    int musteriTipi = 0; // 0, 3, 4: customer; 1: representative; 2: manager
    int carino = 0;      // a customer's own account
    int saticino = 0;    // a representative's number
    bool temsilci() const { return musteriTipi == 1 || musteriTipi == 2; }
};

// The session's user (its Sirano); MethodError when the user is unknown or not active.
Kullanici kullanici(Store &store, const TSonucBilgisi &oturum);

// Whether u may work for the account: type 2 for every account, type 1 for those of his
// representative number (none without one), customers for their own only. False for an unknown
// account.
bool cariErisimi(Store &store, const Kullanici &u, int carino);

// The same rule as an SQL condition on the accounts table under alias, its values appended
// to params.
QString cariFiltresi(const Kullanici &u, QVariantList &params, const QString &alias);

} // namespace server::erisim
