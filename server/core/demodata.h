#pragma once
// The demo distributor: a deterministic catalogue, customers, representatives, users of every
// type, carts, orders, statements, card payments and the published content.

#include "store.h"

#include <QDate>

namespace server {

struct DemoSecenekleri {
    int parcaSayisi = 3000;    // catalogue size
    int cariSayisi = 60;       // customer accounts
    quint64 tohum = 20240521;  // fixed seed: the same options give the same data
    QDate bugun;               // the demo's "today" for dates; invalid = the current date
    bool resimler = true;      // draw part pictures (the benchmark catalogue leaves them out)
};

// The users the demo offers for trying the client on one machine: computer ID, user name,
// password and type. Their computer IDs are registered by the seeding.
struct DemoKullanici {
    const char *bilgisayarId;
    const char *adi;
    const char *sifre;
    int musteriTipi;
    const char *aciklama;
};
const std::vector<DemoKullanici> &demoKullanicilari();

// Fills an empty, migrated store. Throws StoreError when the store already has data.
void demoVerisiYukle(Store &store, const DemoSecenekleri &secenek = {});

// Only the catalogue (stock, no pictures): used for large benchmark catalogues.
void demoKatalogYukle(Store &store, const DemoSecenekleri &secenek);

// The search key of a part or an account, kept in the "arama" columns.
void aramaAnahtarlariniYenile(Store &store);

} // namespace server
