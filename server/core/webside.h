#pragma once
// The web side of the server: the outside-address page, the request form, the demo payment
// page and the setup download.

#include "store.h"

#include <QHostAddress>
#include <QString>

#include <memory>

class QHttpServer;

namespace server {

class WebSitesi {
public:
    // kurulumKlasoru: folder that holds KolvexSetup.exe; empty means no download is offered.
    WebSitesi(Store &store, QString kurulumKlasoru);
    ~WebSitesi();
    WebSitesi(const WebSitesi &) = delete;
    WebSitesi &operator=(const WebSitesi &) = delete;

    // Starts listening; returns the port (0 when it cannot listen).
    quint16 dinle(const QHostAddress &adres, quint16 port);

private:
    void yollar();

    Store &m_store;
    QString m_kurulumKlasoru;
    std::unique_ptr<QHttpServer> m_http;
};

} // namespace server
