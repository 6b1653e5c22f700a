// The server behind a load balancer: a listed balancer's connections start with a PROXY header
// whose source the server then sees as the peer (and caps per address); anyone else's bytes are
// never read as a header.

#include "platform/net/dbxclient.h"
#include "platform/net/proxyrelay.h"
#include "platform/net/server.h"

#include <QtTest>

#include <mutex>

using namespace std::chrono_literals;
using namespace proxytest;

namespace {

struct Rig {
    net::MethodRegistry registry;
    std::unique_ptr<net::Server> server;
    std::mutex logMutex;
    std::vector<std::string> logLines;

    explicit Rig(net::ServerOptions o)
    {
        // Returns the session's peer: the header's source on a proxied connection, the socket's
        // address otherwise.
        registry.add("TServerMethods1.Peer", {}, net::returns(dsnap::dbx::WideString),
                     [](net::CallContext &c) { c.setResult(c.session().peer); });
        o.proxyProtocolFrom = net::parseAddressRanges("127.0.0.1");
        // The server may log from its own threads, so appends and counts share logMutex.
        o.log = [this](const std::string &s) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(s);
        };
        server = std::make_unique<net::Server>(registry, o);
        server->start();
    }
    // The number of log lines that contain part anywhere.
    int logged(const std::string &part)
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return int(std::count_if(logLines.begin(), logLines.end(),
                                 [&](const std::string &l) { return l.find(part) != std::string::npos; }));
    }
};

// Points the client at the relay rather than the server; two-second time-outs end failing rows
// quickly.
net::ConnectionSettings through(std::uint16_t port)
{
    net::ConnectionSettings s;
    s.host = "127.0.0.1";
    s.port = port;
    s.properties = {{"DriverName", "DataSnap"}};
    s.connectTimeout = 2s;
    s.readTimeout = 2s;
    return s;
}

// The peer the server saw, or "failed: ..." when the connection or the call failed.
std::string peerOver(net::DbxConnection &conn, const net::ConnectionSettings &settings)
{
    try {
        // A later call on a still-open connection reuses it, so a test can see that the peer stays
        // the same.
        if (!conn.isOpen())
            conn.open(settings);
        auto cmd = conn.createCommand();
        cmd->prepare("TServerMethods1.Peer");
        cmd->execute();
        const auto &v = cmd->value(0);
        const auto *w = std::get_if<std::u16string>(&v);
        // A result that is not UTF-16 text counts as a failure, so the row's prefix check catches
        // it.
        return w ? QString::fromStdU16String(*w).toStdString() : std::string("failed: not a text");
    } catch (const std::exception &e) {
        return std::string("failed: ") + e.what();
    }
}

} // namespace

class TestProxyProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void peerSeenByTheServer_data();
    void peerSeenByTheServer();
    void capCountsTheClientNotTheBalancer();
    void headerHasTheRequestDeadline_data();
    void headerHasTheRequestDeadline();
};

// expected: the peer's beginning, or "failed" with the log line that says why ("" for none).
void TestProxyProtocol::peerSeenByTheServer_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("logLine");

    const std::string v2 = v2Header("203.0.113.7", 4711);
    const QByteArray v2b(v2.data(), qsizetype(v2.size()));
    const std::string local = v2Local();
    QTest::newRow("listed, v2") << "127.0.0.1" << v2b << "203.0.113.7:4711" << "";
    QTest::newRow("listed, v1 tcp6") << "127.0.0.1" << QByteArray("PROXY TCP6 2001:db8::5 ::1 5000 9090\r\n")
                                     << "2001:db8::5:5000" << "";
    // A local header keeps the balancer's own address as the peer; its port is not known ahead,
    // hence only a prefix.
    QTest::newRow("listed, v2 local") << "127.0.0.1" << QByteArray(local.data(), qsizetype(local.size()))
                                      << "127.0.0.1:" << "";
    // A listed address must send a header; the server closes and logs why.
    QTest::newRow("listed, no header") << "127.0.0.1" << QByteArray() << "failed" << "closed: no PROXY header";
    QTest::newRow("listed, bad header") << "127.0.0.1" << QByteArray("PROXY TCP4 203.0.113.7\r\n") << "failed"
                                        << "closed: PROXY header without exactly two addresses";
    // From an unlisted address the header bytes are just the client's first bytes, so the call
    // fails with no header log line.
    QTest::newRow("unlisted, v2") << "127.0.0.2" << v2b << "failed" << "";
    QTest::newRow("unlisted, v1") << "127.0.0.2" << QByteArray("PROXY TCP4 203.0.113.7 127.0.0.1 4711 9090\r\n")
                                  << "failed" << "";
    // Unlisted and without a header, the peer is the relay's own address.
    QTest::newRow("unlisted, no header") << "127.0.0.2" << QByteArray() << "127.0.0.2:" << "";
}

void TestProxyProtocol::peerSeenByTheServer()
{
    QFETCH(QString, from);
    QFETCH(QByteArray, header);
    QFETCH(QString, expected);
    QFETCH(QString, logLine);
    net::ServerOptions o;
    o.requestTimeout = 3s;
    o.idleTimeout = 3s;
    Rig rig(o);
    Relay relay(rig.server->port(), from.toStdString(), header.toStdString());

    net::DbxConnection conn;
    const std::string peer = peerOver(conn, through(relay.port()));
    // rfind from position 0 matches only at the start, making this a prefix check.
    QVERIFY2(peer.rfind(expected.toStdString(), 0) == 0, peer.c_str());
    if (expected != QLatin1String("failed")) {
        // The same peer for the next call of the connection.
        QCOMPARE(peerOver(conn, through(relay.port())), peer);
    } else if (!logLine.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.logged(logLine.toStdString()) == 1, 3000);
    }
    conn.close();
    // Every connection of the row, good or refused, must be gone after the client closes.
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->connectionCount(), 0, 5000);
}

// The balancer's address has no cap; the clients it names have theirs, counted from the header.
void TestProxyProtocol::capCountsTheClientNotTheBalancer()
{
    net::ServerOptions o;
    // A cap of two per address, while both relays connect from 127.0.0.1.
    o.maxConnectionsPerAddress = 2;
    Rig rig(o);
    Relay a(rig.server->port(), "127.0.0.1", v2Header("203.0.113.7", 1000));
    Relay b(rig.server->port(), "127.0.0.1", v2Header("203.0.113.8", 2000));

    net::DbxConnection a1, a2, a3, b1, b2;
    QCOMPARE(peerOver(a1, through(a.port())), std::string("203.0.113.7:1000"));
    QCOMPARE(peerOver(a2, through(a.port())), std::string("203.0.113.7:1000"));
    QVERIFY(peerOver(a3, through(a.port())).rfind("failed", 0) == 0);
    // The log names both the client from the header and the balancer it came through.
    QTRY_COMPARE_WITH_TIMEOUT(rig.logged("connection from 203.0.113.7 (through 127.0.0.1) refused"), 1, 3000);
    QCOMPARE(peerOver(b1, through(b.port())), std::string("203.0.113.8:2000"));
    QCOMPARE(peerOver(b2, through(b.port())), std::string("203.0.113.8:2000"));
    // Four connections from one socket address pass a cap of two because the cap counts header
    // sources.
    QCOMPARE(rig.server->connectionCount(), 4); // four from 127.0.0.1 over a cap of two

    // A closed connection frees its client's place.
    a1.close();
    net::DbxConnection a4;
    // QTRY re-runs peerOver until the server has freed a1's place.
    QTRY_COMPARE_WITH_TIMEOUT(peerOver(a4, through(a.port())), std::string("203.0.113.7:1000"), 3000);
}

void TestProxyProtocol::headerHasTheRequestDeadline_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("silent") << QByteArray();
    QTest::newRow("v1 cut") << QByteArray("PROXY TCP4 203.0.");
    // Signature, the proxy and IPv4 bytes, a length of 12, then just one of the twelve block
    // bytes.
    QTest::newRow("v2 cut") << QByteArray(kSig.data(), 12) + QByteArray("\x21\x11\x00\x0c\xcb", 5);
}

void TestProxyProtocol::headerHasTheRequestDeadline()
{
    QFETCH(QByteArray, start);
    net::ServerOptions o;
    // A one-second request deadline against a thirty-second idle one, so a close within five
    // seconds shows the header wait runs on the request deadline.
    o.requestTimeout = 1s;
    o.idleTimeout = 30s;
    Rig rig(o);
    // Straight to the server from a listed address, so the server waits for a header.
    net::Socket s = connectFrom("127.0.0.1", rig.server->port());
    if (!start.isEmpty())
        s.sendAll(start.constData(), std::size_t(start.size()), net::Clock::now() + 2s);
    QVERIFY(closedByPeer(s, 5s));
    QTRY_COMPARE_WITH_TIMEOUT(rig.logged("its PROXY header did not come in time"), 1, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->connectionCount(), 0, 2000);
}

QTEST_GUILESS_MAIN(TestProxyProtocol)
#include "tst_proxyprotocol.moc"
