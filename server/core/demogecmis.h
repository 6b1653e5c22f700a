#pragma once
// The demo's order and account history: orders in every state with their lines, invoices for
// what was delivered, returns, collections (some by card through the virtual POS, with
// receipts) and payments back. DEMO's year follows a written plan, so that every history window
// has something to show; the other accounts' history is drawn with the dice.

#include "demokatalog.h"

#include <map>
#include <memory>
#include <vector>

namespace server::demo {

// What the history draws on besides the catalogue.
struct GecmisOrtami {
    QDate bugun;
    std::vector<int> teslimTurleri;
    std::map<int, std::vector<int>> kargoFirmalari; // cargo type -> its firms
};

// How a drawn account's year ends: as the dice left it, with all it owed paid, or with a
// payment in advance (a credit balance).
enum class Kapanis { Yok, Odendi, Avans };

// An account, its user, and its representative with his user (0: none) for orders he takes.
struct Hesap {
    int carino = 0;
    int kullanici = 0;
    int saticino = 0;
    int temsilciKullanici = 0;
    int sonDurum = 0; // the state of a drawn account's latest order (0: drawn too)
    Kapanis kapanis = Kapanis::Yok;
};

// Writes the accounts' history; its statements are prepared once for all of them.
class GecmisYazici {
public:
    GecmisYazici(QSqlDatabase &d, GecmisOrtami ortam);
    ~GecmisYazici();
    GecmisYazici(const GecmisYazici &) = delete;
    GecmisYazici &operator=(const GecmisYazici &) = delete;

    // DEMO's year: 23 orders in every state, open balances on partly delivered orders, and a
    // twelve-month statement with every kind of movement.
    void planli(Zar &z, const Hesap &h);
    // Any other account: a few orders and collections drawn with the dice.
    void rastgele(Zar &z, const Hesap &h);

private:
    struct Ic;
    std::unique_ptr<Ic> m;
};

} // namespace server::demo
