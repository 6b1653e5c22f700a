#pragma once
// What the soak's clients were told, and the check of the database against it at the end.
//
// An order is found by its note (each order the soak places carries a note of its own), its lines
// by the cart lines they came from (siparis_satirlari.sepetsirano).

#include "core/store.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace soak {

struct BeklenenSatir {
    int sepetSirano = 0;
    int stokno = 0;
    double miktar = 0;
};

struct BeklenenSiparis {
    QString notu;     // the order's note (siparisler.aciklama), unique in the run
    int carino = 0;
    std::vector<BeklenenSatir> satirlar; // the marked lines the client saw before ordering
    // True: the client knows the order was placed (answered true, or a retry after a lost answer
    // found the lines gone). False: the answer never came; the order may or may not be there.
    bool onaylandi = false;
};

struct Beklenenler {
    QString carikodOnEki; // the run's accounts: carikod LIKE 'prefix%'
    std::vector<BeklenenSiparis> siparisler;
    // The mark each cart line got last (cart line number -> 0/1), of lines the client still
    // counts in its cart.
    std::map<int, int> isaretler;
};

struct DenetimSonucu {
    int onaylanan = 0; // acknowledged orders
    int butun = 0;     // acknowledged and found once with exactly their lines
    int kayip = 0;     // acknowledged and not found
    int bozuk = 0;     // found, but lines missing, added or changed
    int cift = 0;      // an order found twice, a cart line ordered twice or ordered and still in the cart,
                       // an order nobody placed
    int yetim = 0;     // order lines without their order, orders without lines
    int isaretHatasi = 0; // cart lines whose mark is not the one last set, or that vanished unordered
    int belirsiz = 0;     // orders whose answer never came
    int belirsizBulunan = 0; // ... of them found in the database
    QStringList ayrintilar; // the first faults, for the log

    bool tamam() const { return kayip == 0 && bozuk == 0 && cift == 0 && yetim == 0 && isaretHatasi == 0; }
    void not_(const QString &s);
};

// Checks the run's orders, lines and marks in the database (read only).
DenetimSonucu denetle(server::Store &store, const Beklenenler &b);

} // namespace soak
