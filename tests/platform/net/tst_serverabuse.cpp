// The server under abuse: silent, dripping, oversized and never-finishing connections must not
// keep a good client from being served, and each of them is closed by a deadline or a limit.

#include "platform/datasnap/framing.h"
#include "platform/datasnap/packet.h"
#include "platform/datasnap/table.h"
#include "platform/net/dbxclient.h"
#include "platform/net/server.h"

#include "platform/net/proxyrelay.h"

#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace dsnap;
using net::CallContext;

namespace {

// The misbehaviours goodClientServedWhileBadOnesAreOpen opens in bulk, one per data row.
enum class Bad { Silent, Dripping, HugeHeader, Unfinished, OverCap, Oversized, HalfRead };

// A table of `rows` rows with a `memo`-character text each.
TablePtr bigTable(int rows, int memo)
{
    Table t;
    t.columns = {{"ID", ColumnType::Int32, 0, true}, {"NOT", ColumnType::Memo}};
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({std::int64_t(i), std::u16string(std::size_t(memo), u'a' + char16_t(i % 26))});
    return std::make_shared<const Table>(std::move(t));
}

net::MethodRegistry makeRegistry()
{
    net::MethodRegistry reg;
    reg.add("TServerMethods1.Echo", {net::in("s", dbx::WideString)}, net::returns(dbx::WideString),
            [](CallContext &c) { c.setResult(Value(c.text(0))); });
    // 300 rows of 4000 characters, a reply larger than the socket buffers, which the raw tests
    // never read fully.
    reg.add("TServerMethods1.Big", {}, net::returns(dbx::Table), [](CallContext &c) { c.setResult(Value(bigTable(300, 4000))); });
    reg.add("TServerMethods1.Rows", {net::in("n", dbx::Int32)}, net::returns(dbx::Table),
            [](CallContext &c) { c.setResult(Value(bigTable(int(c.integer(0)), 100))); });
    // Parameter 0 is the size and 1 the out value echoing it; on the client the result stream
    // comes next, at index 2.
    reg.add("TServerMethods1.Blob", {net::in("size", dbx::Int32), net::out("boy", dbx::Int64)}, net::returns(dbx::BinaryBlob),
            [](CallContext &c) {
                std::string bytes(std::size_t(c.integer(0)), '\0');
                // A position-based pattern lets the client check the last byte: index 5 holds 65 %
                // 251 = 65.
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = char(i * 13 % 251);
                c.set(1, Value(std::int64_t(bytes.size())));
                c.setResult(Value(Stream{std::move(bytes)}));
            });
    reg.add("TServerMethods1.Packet", {net::in("n", dbx::Int32)}, net::returns(dbx::Variant),
            [](CallContext &c) { c.setResult(Value(Packet{writePacket(*bigTable(int(c.integer(0)), 400))})); });
    // Rig's fault hook names this method, so its calls are given net::Fault::Stall.
    reg.add("TServerMethods1.Stall", {}, net::returns(dbx::Int32), [](CallContext &c) { c.setResult(1); });
    return reg;
}

using proxytest::connectFrom;

// For writes the server may cut short; a failed send is not a test failure here.
void sendQuietly(net::Socket &s, const std::string &bytes)
{
    try {
        s.sendAll(bytes, net::Clock::now() + std::chrono::seconds(5));
    } catch (const net::NetError &) {
        // the server may close first (a limit): that is what some cases want
    }
}

// Reads (and forgets) until the peer closes; false when it is still open at the deadline.
bool closedByPeer(net::Socket &s, std::chrono::milliseconds within)
{
    const auto deadline = net::Clock::now() + within;
    char buf[65536];
    try {
        // receiveSome returning 0 marks an orderly close; bytes read meanwhile are dropped.
        while (s.receiveSome(buf, sizeof buf, deadline) > 0) {
        }
        return true;
    } catch (const net::NetError &e) {
        // A reset or other network error also counts as closed; only running out of time means
        // still open.
        return e.kind() != net::NetError::Kind::Timeout;
    }
}

// Every raw connection starts with these bytes before its own requests.
const std::string kConnect = std::string(kProbe) + R"({"method":"connect","params":[{"DriverName":"DataSnap"}]})";

// The raw tests prepare a single command, which kExecuteNoArgs then runs as handle 0.
std::string prepareFrame(const std::string &method)
{
    return R"({"method":"prepare","params":[-1,false,"DataSnap.ServerMethod","TServerMethods1.)" + method + "\"]}";
}

// Execute of command 0 with an empty parameter row but the return value.
const std::string kExecuteNoArgs = std::string(R"({"method":"execute","params":[{"handle":[0]},{"data":[1,)") + "\xC0" + "]}]}";

struct Rig {
    // Declared first, so the registry is built before the constructor hands it to the server.
    net::MethodRegistry registry = makeRegistry();
    std::unique_ptr<net::Server> server;
    net::ConnectionSettings settings;
    std::mutex logMutex;
    std::vector<std::string> logLines;

    explicit Rig(net::ServerOptions o)
    {
        o.log = [this](const std::string &s) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(s);
        };
        // Only calls whose text is TServerMethods1.Stall get Fault::Stall; all others run
        // normally.
        o.faults = [](std::string_view, std::string_view text) {
            return text == "TServerMethods1.Stall" ? net::Fault::Stall : net::Fault::None;
        };
        server = std::make_unique<net::Server>(registry, o);
        server->start();
        settings.host = "127.0.0.1";
        settings.port = server->port();
        settings.properties = {{"DriverName", "DataSnap"}};
        // Short client time-outs make a good call that is stuck behind bad connections fail
        // instead of waiting.
        settings.connectTimeout = std::chrono::milliseconds(1500);
        settings.readTimeout = std::chrono::milliseconds(1500);
    }
    int logged(const std::string &part)
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return int(std::count_if(logLines.begin(), logLines.end(),
                                 [&](const std::string &l) { return l.find(part) != std::string::npos; }));
    }
    // Opens a fresh connection per call; the echoed text follows the single parameter, at index 1.
    std::u16string echo(const std::u16string &text)
    {
        net::DbxConnection conn;
        conn.open(settings);
        auto cmd = conn.createCommand();
        cmd->prepare("TServerMethods1.Echo");
        cmd->setValue(0, text);
        cmd->execute();
        return std::get<std::u16string>(cmd->value(1));
    }
};

} // namespace

// Lets Bad be stored in a QTest data column.
Q_DECLARE_METATYPE(Bad)

class TestServerAbuse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goodClientServedWhileBadOnesAreOpen_data();
    void goodClientServedWhileBadOnesAreOpen();
    void unreadResultsHaveABudget();
    void realRepliesFitTheLimits_data();
    void realRepliesFitTheLimits();
    void manyGoodCallsInTurnAndAtOnce();
    void stopEndsWithIdleAndBusyConnections();
};

// Every count exceeds the two workers set below; OverCap's ten also exceed its cap of four.
void TestServerAbuse::goodClientServedWhileBadOnesAreOpen_data()
{
    QTest::addColumn<Bad>("bad");
    QTest::addColumn<int>("count");
    QTest::newRow("silent after connect") << Bad::Silent << 8;
    QTest::newRow("dripping a byte per 100 ms") << Bad::Dripping << 6;
    QTest::newRow("100 MB announced, then silence") << Bad::HugeHeader << 6;
    QTest::newRow("request never finished") << Bad::Unfinished << 6;
    QTest::newRow("more connections than the cap per address") << Bad::OverCap << 10;
    QTest::newRow("oversized frame") << Bad::Oversized << 3;
    QTest::newRow("big result half read") << Bad::HalfRead << 4;
}

void TestServerAbuse::goodClientServedWhileBadOnesAreOpen()
{
    QFETCH(Bad, bad);
    QFETCH(int, count);
    net::ServerOptions o;
    o.threads = 2; // fewer workers than bad connections
    o.idleTimeout = std::chrono::seconds(3);
    o.requestTimeout = std::chrono::seconds(3);
    o.maxConnectionsPerAddress = bad == Bad::OverCap ? 4 : 16;
    o.readerBlockBytes = 8u * 1024 * 1024; // one reply larger than the socket buffers
    Rig rig(o);

    std::vector<net::Socket> sockets;
    for (int i = 0; i < count; ++i) {
        net::Socket s = connectFrom("127.0.0.2", rig.server->port(), bad == Bad::HalfRead ? 4096 : 0);
        switch (bad) {
        case Bad::Silent:
        case Bad::OverCap:
            break;
        case Bad::Dripping:
            sendQuietly(s, kConnect);
            break;
        // The data announces 104857600 bytes (100 MiB), then nothing follows.
        case Bad::HugeHeader:
            sendQuietly(s, kConnect + R"({"method":"execute","params":[{"handle":[0]},{"data":[104857600,)");
            break;
        case Bad::Unfinished:
            // The prepare frame stops inside its string and nothing more is sent.
            sendQuietly(s, kConnect + R"({"method":"prepare","params":[-1,false,"DataSnap.ServerMethod","TServerMethods1.Ech)");
            break;
        // A 5 MiB string inside one prepare frame.
        case Bad::Oversized:
            sendQuietly(s, kConnect + R"({"method":"prepare","params":[-1,false,"DataSnap.ServerMethod",")"
                               + std::string(5u * 1024 * 1024, 'x') + "\"]}");
            break;
        case Bad::HalfRead: {
            sendQuietly(s, kConnect + prepareFrame("Big"));
            char head[64];
            // At most 64 bytes are read here; the rest of the replies stays unread.
            s.receiveSome(head, sizeof head, net::Clock::now() + std::chrono::seconds(5)); // the replies begin
            // Runs Big and never reads its result.
            sendQuietly(s, kExecuteNoArgs);
            break;
        }
        }
        sockets.push_back(std::move(s));
    }
    // Stays true until every bad socket is seen closed; the dripper checks it each round.
    std::atomic<bool> dripping{bad == Bad::Dripping};
    std::thread dripper;
    if (dripping)
        dripper = std::thread([&] {
            // An endless string, one byte at a time: always progress, never a request.
            const std::string start = R"({"method":"prepare","params":[-1,false,"DataSnap.ServerMethod",")";
            // Each round sends one byte to every socket, then sleeps 100 ms; once start is used up
            // every byte is 'x', so the string never closes.
            for (std::size_t i = 0; dripping; ++i) {
                for (net::Socket &s : sockets) {
                    const char c = i < start.size() ? start[i] : 'x';
                    try {
                        // Errors are swallowed because the server closes these sockets while the
                        // loop still sends to them.
                        s.trySend(&c, 1);
                    } catch (const net::NetError &) {
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    // Sockets 0 to 3 fill the cap of four; from index 4 on each must be closed.
    if (bad == Bad::OverCap) {
        // Over the cap: closed at once, and said once in the log.
        for (int i = 4; i < count; ++i)
            QVERIFY2(closedByPeer(sockets[std::size_t(i)], std::chrono::milliseconds(2000)), "over the cap but open");
        // Six refusals, yet the log line appears once.
        QCOMPARE(rig.logged("connections from this address are open"), 1);
    }

    // The good client, with time-outs of 1.5 s (plenty on a loopback): the bad connections
    // hold no worker, and their own time-outs are longer.
    QCOMPARE(rig.echo(u"iyi müşteri"), std::u16string(u"iyi müşteri"));

    // Every bad connection is closed by the server, however it behaves.
    for (net::Socket &s : sockets)
        QVERIFY2(closedByPeer(s, std::chrono::seconds(8)), "a bad connection stayed open");
    // The dripper reaches sockets by reference, so it is stopped and joined before sockets leaves
    // scope.
    dripping = false;
    if (dripper.joinable())
        dripper.join();
    // Each bad connection and the echo's connection must be gone.
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->connectionCount(), 0, 5000);
    // And the server still serves.
    QCOMPARE(rig.echo(u"sonra"), std::u16string(u"sonra"));
}

void TestServerAbuse::unreadResultsHaveABudget()
{
    net::ServerOptions o;
    // Results held on one connection's commands count together against this.
    o.maxUnreadBytes = 300000;
    Rig rig(o);
    rig.settings.readTimeout = std::chrono::seconds(10);
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto first = conn.createCommand();
    first->prepare("TServerMethods1.Rows");
    // 800 rows of 100 characters each.
    first->setValue(0, std::int64_t(800)); // ~ 200 KB held
    first->execute();
    QVERIFY(first->reader(1));
    auto second = conn.createCommand();
    second->prepare("TServerMethods1.Rows");
    second->setValue(0, std::int64_t(800));
    // Another ~200 KB would hold ~400 KB, over 300000, so execute must fail naming unread results.
    try {
        second->execute();
        QFAIL("no error");
    } catch (const RemoteError &e) {
        QVERIFY2(std::string(e.what()).find("unread results") != std::string::npos, e.what());
    }
    // Closing the first command gives its share back.
    first.reset();
    second->execute();
    TableBuilder b;
    b.setColumns(second->reader(1)->columns());
    second->reader(1)->readAll(b);
    QCOMPARE(b.table().rows.size(), std::size_t(800));
    // One result larger than the whole budget is refused on its own.
    second->setValue(0, std::int64_t(5000));
    // 5000 rows are ~1.25 MB at the same rate, far over the budget with nothing else held.
    QVERIFY_THROWS_EXCEPTION(RemoteError, second->execute());
}

void TestServerAbuse::realRepliesFitTheLimits_data()
{
    QTest::addColumn<int>("blobBytes");
    QTest::addColumn<int>("rows");
    QTest::newRow("a picture") << 3 * 1024 * 1024 << 0;
    QTest::newRow("a receipt PDF") << 900 * 1024 << 0;
    QTest::newRow("a 500-row reader") << 0 << 500;
    // A negative count selects the Packet method with 500 rows instead of a reader.
    QTest::newRow("a 500-row search packet") << 0 << -500;
}

void TestServerAbuse::realRepliesFitTheLimits()
{
    QFETCH(int, blobBytes);
    QFETCH(int, rows);
    Rig rig(net::ServerOptions{}); // the defaults, on both sides
    // Drops Rig's short client time-outs for the defaults, keeping only where to connect.
    rig.settings = net::ConnectionSettings{};
    rig.settings.host = "127.0.0.1";
    rig.settings.port = rig.server->port();
    rig.settings.properties = {{"DriverName", "DataSnap"}};
    net::DbxConnection conn;
    conn.open(rig.settings);
    auto cmd = conn.createCommand();
    if (blobBytes) {
        cmd->prepare("TServerMethods1.Blob");
        cmd->setValue(0, std::int64_t(blobBytes));
        cmd->execute();
        // value(1) is the out parameter, holding the size the server produced.
        QVERIFY(cmd->value(1) == Value(std::int64_t(blobBytes)));
        const std::string got = cmd->stream(2)->readAll();
        QCOMPARE(got.size(), std::size_t(blobBytes));
        // The last byte must follow the same i*13%251 pattern the server wrote.
        QCOMPARE(got[std::size_t(blobBytes) - 1], char((std::size_t(blobBytes) - 1) * 13 % 251));
    } else if (rows < 0) {
        cmd->prepare("TServerMethods1.Packet");
        cmd->setValue(0, std::int64_t(-rows));
        cmd->execute();
        // With one parameter the result is at index 1.
        const Value v = cmd->value(1);
        QVERIFY(std::holds_alternative<Packet>(v));
        QCOMPARE(readPacket(std::get<Packet>(v).bytes).rows.size(), std::size_t(-rows));
    } else {
        cmd->prepare("TServerMethods1.Rows");
        cmd->setValue(0, std::int64_t(rows));
        cmd->execute();
        TableBuilder b;
        b.setColumns(cmd->reader(1)->columns());
        cmd->reader(1)->readAll(b);
        QCOMPARE(b.table().rows.size(), std::size_t(rows));
    }
}

void TestServerAbuse::manyGoodCallsInTurnAndAtOnce()
{
    net::ServerOptions o;
    o.threads = 3;
    Rig rig(o);
    rig.settings.readTimeout = std::chrono::seconds(20);
    rig.settings.connectTimeout = std::chrono::seconds(20);
    // Fifty calls in turn, each on its own connection through echo().
    for (int i = 0; i < 50; ++i)
        QCOMPARE(rig.echo(u"sıra " + std::u16string(1, char16_t(u'0' + i % 10))), u"sıra " + std::u16string(1, char16_t(u'0' + i % 10)));
    // More clients than workers, each with a connection per call.
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    // 12 threads of 10 calls each make the 120 expected below; an exception is printed and just
    // lowers the count.
    for (int t = 0; t < 12; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                try {
                    // Non-ASCII text whose length differs per thread, so a reply mixed up between
                    // threads would not compare equal.
                    const std::u16string text = u"çağrı " + std::u16string(std::size_t(t + 1), u'ş');
                    if (rig.echo(text) == text)
                        ++ok;
                } catch (const std::exception &e) {
                    qWarning("%s", e.what());
                }
            }
        });
    for (auto &th : threads)
        th.join();
    // The server's log is printed only on failure.
    if (ok != 120)
        for (const std::string &l : rig.logLines)
            qWarning("server: %s", l.c_str());
    QCOMPARE(ok.load(), 120);
}

void TestServerAbuse::stopEndsWithIdleAndBusyConnections()
{
    net::ServerOptions o;
    o.threads = 2;
    o.readerBlockBytes = 8u * 1024 * 1024;
    Rig rig(o);
    std::vector<net::Socket> sockets;
    for (int i = 0; i < 3; ++i)
        sockets.push_back(connectFrom("127.0.0.2", rig.server->port())); // idle
    // Connect, then prepare of Stall, the text the fault hook answers with Fault::Stall.
    net::Socket stalled = connectFrom("127.0.0.2", rig.server->port());
    sendQuietly(stalled, kConnect + prepareFrame("Stall"));
    // The same half-read set-up as Bad::HalfRead.
    net::Socket unread = connectFrom("127.0.0.2", rig.server->port(), 4096);
    sendQuietly(unread, kConnect + prepareFrame("Big"));
    char head[64];
    unread.receiveSome(head, sizeof head, net::Clock::now() + std::chrono::seconds(5));
    sendQuietly(unread, kExecuteNoArgs);
    // A frame cut inside its method name.
    net::Socket half = connectFrom("127.0.0.2", rig.server->port());
    sendQuietly(half, kConnect + R"({"method":"prep)");
    // Three idle, the stalled one, the unread one and the half frame.
    QTRY_COMPARE_WITH_TIMEOUT(rig.server->connectionCount(), 6, 5000);
    QElapsedTimer timer;
    timer.start();
    rig.server->stop();
    // stop() must return within 5 s and leave nothing open, even with a stalled connection and an
    // unread reply.
    QVERIFY2(timer.elapsed() < 5000, "stop() waited for its connections");
    QCOMPARE(rig.server->connectionCount(), 0);
    // One idle socket and each busy one must see the close.
    for (net::Socket *s : {&sockets[0], &stalled, &unread, &half})
        QVERIFY(closedByPeer(*s, std::chrono::seconds(2)));
}

QTEST_GUILESS_MAIN(TestServerAbuse)
#include "tst_serverabuse.moc"
