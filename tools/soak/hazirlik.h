#pragma once
// The soak's users in a demo database: an account of its own for every client (so that one
// client's orders never take another's cart lines), a customer user or a representative with
// that one account, and a registered computer for each.

#include "core/store.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace soak {

struct SoakKullanicisi {
    QString bilgisayarId;
    QString adi;
    QString carikod;
    int carino = 0;
    bool temsilci = false;
};

struct Katalog {
    QStringList kelimeler;    // search words taken from the parts' names
    std::vector<int> resimli; // parts with a picture
};

// Creates `adet` clients' accounts, users and computers; every third one is a representative.
// The account codes start with carikodOnEki (the run's tag), so runs on one database do not meet.
std::vector<SoakKullanicisi> kullanicilariHazirla(server::Store &store, const QString &etiket, int adet);
QString carikodOnEki(const QString &etiket);

Katalog katalogOku(server::Store &store);

} // namespace soak
