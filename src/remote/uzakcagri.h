#pragma once
// The one way to call the server: open a connection, build a proxy on it, run the calls, and
// destroy the proxy and close the connection on every exit, an error included.
//
//     QString durum;
//     if (!UzakCagri(bagc, Acilis::Bildir, [&](TServerMethods1Client &p) { durum = p.CariDurumVer(carino); }))
//         return; // not connected; the connection message has been shown
//
// - Results live as long as the proxy: copy what you need (rows into a dataset, a stream into
//   bytes, a record with Kopyala) inside fn.
// - A method that takes the session record gets a copy (`TSonucBilgisi kopya; kopya.Kopyala(sbilgi);`):
//   the proxy consumes it.
// - An error of the call (or of a Dogrudan open) propagates after the connection was closed;
//   a window's handler lets it reach the general error display (HataGostererek, session/ortak.h)
//   unless its screen catches it on purpose.
//
// Threads: the main window's `bagc` is used on the main thread only. Background work calls the
// server on a clone that is made on the thread owning the connection before the work starts,
// and handed to it:
//
//     std::shared_ptr<TSQLConnection> klon = bagc.Clone();
//     Async([klon, ...] { UzakCagri(*klon, Acilis::Sessiz, ...); })->Await(...);

#include "remote/baglanti.h"
#include "remote/tservermethods1client.h"

#include <utility>

// How UzakCagri opens the connection.
enum class Acilis {
    Bildir,   // BaglantiKur with report 1: 11 attempts, then the connection message
    Sessiz,   // BaglantiKur with report 0: 11 attempts, nothing shown (the caller reports)
    Dogrudan, // one attempt; a failure raises the connection's error
    DogrudanBildir, // one attempt; a failure shows the connection message
};

namespace uzak_detay {
bool ac(TSQLConnection &baglanti, Acilis acilis);
}

// Runs fn(TServerMethods1Client &) on `baglanti`; false when the connection could not be
// opened (fn did not run; Dogrudan raises instead).
template <class Fn>
bool UzakCagri(TSQLConnection &baglanti, Acilis acilis, Fn &&fn)
{
    struct Kapatici {
        TSQLConnection &c;
        ~Kapatici() { c.Close(); }
    } kapatici{baglanti};
    if (!uzak_detay::ac(baglanti, acilis))
        return false;
    // Declared after the closer: the proxy dies before the connection closes.
    TServerMethods1Client proxy(baglanti.DBXConnection());
    std::forward<Fn>(fn)(proxy);
    return true;
}
