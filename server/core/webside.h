#pragma once
// The web side of the server: the outside-address page, the request form, the card payment
// page (test mode) and the setup download.

#include "store.h"
#include "webortak.h"

#include <QHostAddress>
#include <QString>

#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;

namespace server {

namespace sanalpos {
class OdemeSayfasi;
}

class WebSitesi {
public:
    // kurulumKlasoru: folder that holds KolvexSetup.exe; empty means no download is offered.
    // gunluk: where payments and failures are logged (never with card data).
    WebSitesi(Store &store, QString kurulumKlasoru, web::Gunluk gunluk = {});
    ~WebSitesi();
    WebSitesi(const WebSitesi &) = delete;
    WebSitesi &operator=(const WebSitesi &) = delete;

    // Starts listening; returns the port (0 when it cannot listen).
    quint16 dinle(const QHostAddress &adres, quint16 port);

private:
    void yollar();
    QHttpServerResponse istekFormu(const QHttpServerRequest &req);

    Store &m_store;
    QString m_kurulumKlasoru;
    web::Gunluk m_gunluk;
    std::unique_ptr<sanalpos::OdemeSayfasi> m_odeme;
    std::unique_ptr<QHttpServer> m_http;
};

} // namespace server
