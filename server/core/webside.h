#pragma once
// The web side of the server: the outside-address page, the request form, the card payment
// page (test mode), the setup download and the metrics page.

#include "store.h"
#include "webortak.h"

#include <QHostAddress>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

namespace server {

// What one client may cost the web side.
struct WebSecenekleri {
    // The body of a request, as a form post; more is answered 413 and nothing is kept.
    std::size_t govdeSiniri = 64 * 1024;
    // A connection's buffer: the request line and the headers must fit in it.
    std::size_t baglantiBellegi = 32 * 1024;
    // A request (its headers and body) must arrive within this time after the connection or the
    // previous answer, however slowly its bytes come; then the connection is cut. 0: no deadline.
    int istekSuresiMs = 15000;
    // A connection that neither sends nor takes a byte this long is closed (also a download).
    unsigned bosSureSn = 30;
    unsigned baglantiSiniri = 256;
    unsigned adresBasinaBaglanti = 16;
    // Form posts per client address in a minute, then 429; 0 for no limit.
    int dakikadaPost = 10;
    // Threads serving the connections; each has its own database connection.
    unsigned isParcacigi = 4;
    // The /metrics page: its text, and who may read it (others get 403). Without a text the
    // page does not exist (404).
    std::function<QByteArray()> metrikler;
    std::function<bool(const QHostAddress &)> metrikIzni;
};

class WebSitesi {
public:
    // kurulumKlasoru: folder that holds KolvexSetup.exe (and its signature KolvexSetup.exe.sig);
    // empty means no download is offered.
    // gunluk: where payments and failures are logged (never with card data); called from the
    // web side's threads, one line at a time.
    WebSitesi(Store &store, QString kurulumKlasoru, web::Gunluk gunluk = {}, WebSecenekleri secenekler = {});
    ~WebSitesi();
    WebSitesi(const WebSitesi &) = delete;
    WebSitesi &operator=(const WebSitesi &) = delete;

    // Starts listening; returns the port (0 when it cannot listen).
    quint16 dinle(const QHostAddress &adres, quint16 port);
    // Closes every connection and waits for the web side's threads; also done on destruction.
    void durdur();

    struct Ic;

private:
    std::unique_ptr<Ic> d;
};

} // namespace server
