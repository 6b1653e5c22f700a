#pragma once
// Administration of a server database: users, registered computers and the offered version.

#include "store.h"

#include <QString>
#include <QStringList>

namespace server {

struct YeniKullanici {
    QString adi;       // login name; the client's boxes force upper case
    QString sifre;
    int musteriTipi = 0;
    int carino = 0;    // the account a customer buys for (0 for representatives)
    int saticino = 0;  // the representative a user of type 1 or 2 is
    QString mail;
    bool aktif = true;
};

// Adds a user and returns his number; throws StoreError for a taken name or an unknown account.
int kullaniciEkle(Store &store, const YeniKullanici &k);

// Registers a computer ID for the user of that name (an earlier registration of the ID moves).
void bilgisayarKaydet(Store &store, const QString &bilgisayarId, const QString &kullaniciAdi);

// One line per user: number, name, type, active, account, representative, computer IDs.
QStringList kullanicilariListele(Store &store);

// The client version the server offers at login.
void surumAyarla(Store &store, int surum);

} // namespace server
