#pragma once
// The connection component (`bagc` is one), its low-level connection object on which proxies
// are built, and `BaglantiKur`, which opens a connection with retries.
//
// Errors of the transport reach callers as std::exception subclasses whose what() is UTF-8
// text: net::NetError (cannot connect, time-out, connection lost), dsnap::RemoteError (the
// server's error frame; its text is the server's message), dsnap::ProtocolError (malformed
// reply), EDBXError (the proxy's own errors, remote/hatalar.h).
//
// Screens do not open connections themselves: they call the server through UzakCagri
// (remote/uzakcagri.h).

#include "platform/datasnap/text.h"
#include "remote/hatalar.h"

#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace net {
class DbxConnection;
}

// The open transport of a connection component; proxies are built on it.
class TDBXConnection {
public:
    net::DbxConnection &dbx() { return *m_dbx; }

private:
    friend class TSQLConnection;
    explicit TDBXConnection(net::DbxConnection *dbx) : m_dbx(dbx) {}
    net::DbxConnection *m_dbx;
};

class TSQLConnection {
public:
    // The settings of the program's connection: driver "DataSnap" over tcp/ip, context
    // "datasnap/", port "9090", proxy port "8090", no filters, no login prompt.
    TSQLConnection();
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection &) = delete;
    TSQLConnection &operator=(const TSQLConnection &) = delete;

    QString ConnectionName = QStringLiteral("DataSnapCONNECTION");
    QString DriverName = QStringLiteral("DataSnap");
    bool LoginPrompt = false;
    // 8-bit text of the server (AnsiString values).
    dsnap::CodePage KodSayfasi = dsnap::CodePage::Windows1254;

    // Connection parameters in the order they are sent with the connect request. Known names:
    // HostName, Port, CommunicationProtocol, DatasnapContext, DSProxyPort, Filters,
    // ConnectTimeout (milliseconds for one attempt), CommunicationTimeout (milliseconds a call
    // may wait for its answer). LocalAddress (a numeric IPv4 to call from) is not sent.
    QString Param(const QString &name) const;
    void SetParam(const QString &name, const QString &value);
    const QList<QPair<QString, QString>> &Params() const { return m_params; }

    // Opens the connection; throws when it cannot (see above). Closes it first when open.
    void Open();
    // Closes the connection (a closed one stays closed); proxies built on it are void.
    void Close();
    bool Connected() const;
    // A new, closed connection with the same driver and parameters; the caller owns it.
    std::unique_ptr<TSQLConnection> Clone() const;
    // The low-level connection object of an open connection; nullptr while closed.
    TDBXConnection *DBXConnection();

    std::chrono::milliseconds connectTimeout() const;
    std::chrono::milliseconds readTimeout() const;

private:
    QList<QPair<QString, QString>> m_params;
    std::unique_ptr<net::DbxConnection> m_dbx;
    std::unique_ptr<TDBXConnection> m_handle;
};

// Closes the connection and opens it again, up to 11 times with a wait of 500 ms after every
// failed attempt (the last one included). With report 1 a failure shows the connection message
// once (BaglantiKurulamiyorGoster). True when the connection is open.
bool BaglantiKur(TSQLConnection &connection, int report);

// "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"
QString BaglantiKurulamiyorMetni();
// Shows the connection message through the installed display, on the main thread (a worker
// waits until it has been shown). Without a display the message goes to the log.
void BaglantiKurulamiyorGoster();
// The display of the connection message; the program installs its message box at start
// (UzakBildirimleriniKur). Returns the previous one; an empty function logs instead.
using BaglantiMesaji = std::function<void(const QString &)>;
BaglantiMesaji BaglantiMesajiAyarla(BaglantiMesaji display);

// The wait between attempts; tests install one that records instead of sleeping. Returns the
// previous one; an empty function restores the real sleep.
using BaglantiBeklemesi = std::function<void(std::chrono::milliseconds)>;
BaglantiBeklemesi BaglantiBeklemesiAyarla(BaglantiBeklemesi wait);
