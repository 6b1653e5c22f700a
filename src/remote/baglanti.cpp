/*
 * Keeps a connection's settings as a case-insensitive list of named string parameters. Open turns
 * them into net::ConnectionSettings for a net::DbxConnection that is created once and reused for
 * every later opening. BaglantiKur retries opening with a pause after each failure and, after the
 * last one, can show a message. The pause and the message display are replaceable hooks held in
 * file-level globals under one mutex. Each use copies the hook under the lock and calls the copy
 * outside it.
 */
#include "remote/baglanti.h"

#include "platform/net/dbxclient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <mutex>
#include <thread>

namespace {

// Guards both hooks; it is held only while a hook is copied or swapped, never while one runs.
std::mutex kancaKilidi;
BaglantiBeklemesi bekleme;
BaglantiMesaji mesajGosterimi;

// The hook is copied first so that a long wait does not hold the mutex; without a hook the thread
// really sleeps.
void bekle(std::chrono::milliseconds ms)
{
    BaglantiBeklemesi b;
    {
        std::lock_guard<std::mutex> lock(kancaKilidi);
        b = bekleme;
    }
    if (b)
        b(ms);
    else
        std::this_thread::sleep_for(ms);
}

std::chrono::milliseconds msParam(const TSQLConnection &c, const char *name, int fallback)
{
    bool ok = false;
    const int v = c.Param(QLatin1String(name)).toInt(&ok);
    // Missing, non-numeric, zero or negative values give the fallback; "abc" or "-1" for
    // ConnectTimeout give 5000 ms.
    return std::chrono::milliseconds(ok && v > 0 ? v : fallback);
}

} // namespace

TSQLConnection::TSQLConnection()
{
    m_params = {
        {QStringLiteral("DriverName"), QStringLiteral("DataSnap")},
        {QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip")},
        {QStringLiteral("HostName"), QStringLiteral("localhost")},
        {QStringLiteral("Port"), QStringLiteral("9090")},
        {QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/")},
        {QStringLiteral("DSProxyPort"), QStringLiteral("8090")},
        {QStringLiteral("Filters"), QStringLiteral("{}")},
        {QStringLiteral("ConnectTimeout"), QStringLiteral("5000")},
        {QStringLiteral("CommunicationTimeout"), QStringLiteral("30000")},
    };
}

TSQLConnection::~TSQLConnection() { Close(); }

// Case-insensitive linear lookup; an unknown name gives an empty string.
QString TSQLConnection::Param(const QString &name) const
{
    for (const auto &p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

// Overwrites the first entry that matches without regard to case and keeps that entry's spelling
// of the name; new names are appended at the end.
void TSQLConnection::SetParam(const QString &name, const QString &value)
{
    for (auto &p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    m_params.append({name, value});
}

std::chrono::milliseconds TSQLConnection::connectTimeout() const { return msParam(*this, "ConnectTimeout", 5000); }
std::chrono::milliseconds TSQLConnection::readTimeout() const { return msParam(*this, "CommunicationTimeout", 30000); }

void TSQLConnection::Open()
{
    // Closing first means Open always starts from a closed transport, even when it is already
    // connected.
    Close();
    net::ConnectionSettings s;
    s.host = Param(QStringLiteral("HostName")).toStdString();
    bool ok = false;
    const int port = Param(QStringLiteral("Port")).toInt(&ok);
    // The port must be an integer from 1 to 65535; otherwise EDBXError is thrown and the transport
    // stays closed.
    if (!ok || port <= 0 || port > 65535)
        throw EDBXError(QStringLiteral("Invalid port \"%1\"").arg(Param(QStringLiteral("Port"))));
    s.port = std::uint16_t(port);
    // LocalAddress picks the address to call from (load tests); it is not sent.
    for (const auto &p : m_params) {
        if (p.first.compare(QLatin1String("LocalAddress"), Qt::CaseInsensitive) == 0)
            s.localAddress = p.second.toStdString();
        else
            s.properties.emplace_back(p.first.toStdString(), p.second.toStdString());
    }
    s.connectTimeout = connectTimeout();
    s.readTimeout = readTimeout();
    s.codec.codePage = KodSayfasi;
    // One transport object for the component's life: proxies of an earlier opening see that
    // the session changed instead of holding a freed object.
    if (!m_dbx) {
        m_dbx = std::make_unique<net::DbxConnection>();
        // m_handle wraps the same transport and lives as long as it does; DBXConnection hands it
        // out only while connected.
        m_handle.reset(new TDBXConnection(m_dbx.get()));
    }
    m_dbx->open(s);
}

void TSQLConnection::Close()
{
    if (m_dbx)
        m_dbx->close();
}

bool TSQLConnection::Connected() const { return m_dbx && m_dbx->isOpen(); }

// Copies only the settings: the clone has no transport yet and starts closed.
std::unique_ptr<TSQLConnection> TSQLConnection::Clone() const
{
    auto c = std::make_unique<TSQLConnection>();
    c->ConnectionName = ConnectionName;
    c->DriverName = DriverName;
    c->LoginPrompt = LoginPrompt;
    c->KodSayfasi = KodSayfasi;
    c->m_params = m_params;
    return c;
}

TDBXConnection *TSQLConnection::DBXConnection() { return Connected() ? m_handle.get() : nullptr; }

// Returns the previous hook so the caller can restore it; an empty function brings back the plain
// sleep.
BaglantiBeklemesi BaglantiBeklemesiAyarla(BaglantiBeklemesi wait)
{
    std::lock_guard<std::mutex> lock(kancaKilidi);
    BaglantiBeklemesi old = std::move(bekleme);
    bekleme = std::move(wait);
    return old;
}

bool BaglantiKur(TSQLConnection &connection, int report)
{
    connection.Close();
    // Up to 11 attempts, with a 500 ms wait after each failure, so about 5.5 s of waiting plus
    // each attempt's own connect time before giving up.
    for (int attempt = 0; attempt < 11; ++attempt) {
        try {
            connection.Open();
            return true;
        } catch (const std::exception &) {
            connection.Close();
            bekle(std::chrono::milliseconds(500));
        }
    }
    // Only report 1 shows the message; any other value fails without one.
    if (report == 1)
        BaglantiKurulamiyorGoster();
    return false;
}

QString BaglantiKurulamiyorMetni()
{
    return QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
}

BaglantiMesaji BaglantiMesajiAyarla(BaglantiMesaji display)
{
    std::lock_guard<std::mutex> lock(kancaKilidi);
    BaglantiMesaji old = std::move(mesajGosterimi);
    mesajGosterimi = std::move(display);
    return old;
}

void BaglantiKurulamiyorGoster()
{
    BaglantiMesaji goster;
    {
        std::lock_guard<std::mutex> lock(kancaKilidi);
        goster = mesajGosterimi;
    }
    const QString metin = BaglantiKurulamiyorMetni();
    // With no display hook, the text goes to the warning log.
    if (!goster) {
        qWarning().noquote() << metin;
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object, or on its thread, the hook runs directly. From any other
    // thread it runs on the application thread while this thread blocks until it returns, which
    // keeps the captured references valid.
    if (!app || QThread::currentThread() == app->thread())
        goster(metin);
    else
        QMetaObject::invokeMethod(app, [&goster, &metin] { goster(metin); }, Qt::BlockingQueuedConnection);
}
