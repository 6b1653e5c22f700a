// One whole remote call on loopback (connect, probe, prepare, execute, close) against a raw TCP
// cycle that sends and receives the same bytes in the same round trips to a server that only
// replays recorded answers. The ratio of the two is printed at the end (goal: at most 2).

#include "platform/datasnap/dbxtypes.h"
#include "platform/net/dbxclient.h"
#include "platform/net/server.h"

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace dsnap;

// Registers the single method both benchmarks call: an Int32 and a WideString in, a WideString
// out. The handler joins the integer's decimal digits with the text, so the call made in
// remoteCall (42, "abc") returns "42abc".
net::MethodRegistry makeRegistry()
{
    net::MethodRegistry reg;
    reg.add("TServerMethods1.Concat", {net::in("A", dbx::Int32), net::in("B", dbx::WideString)},
            net::returns(dbx::WideString), [](net::CallContext &c) { c.setResult(std::to_string(c.integer(0)) + c.utf8(1)); });
    return reg;
}

const net::MethodRegistry &registry()
{
    // A function-local static built before the server that uses it in server(), so it is destroyed
    // after that server.
    static const net::MethodRegistry r = makeRegistry();
    return r;
}

net::Server &server()
{
    // Started once, on the first call, and shared: BM_RemoteCall calls it directly and record()
    // captures its answers for the raw cycle, so both sides rest on the same server with two
    // worker threads.
    static const std::unique_ptr<net::Server> s = [] {
        net::ServerOptions o;
        o.threads = 2;
        auto p = std::make_unique<net::Server>(registry(), o);
        p->start();
        return p;
    }();
    return *s;
}

net::ConnectionSettings settings(std::uint16_t port)
{
    net::ConnectionSettings c;
    c.host = "127.0.0.1";
    c.port = port;
    // record() encodes this same property list into its connect request, so the recorded connect
    // bytes carry the properties the DbxConnection opens with.
    c.properties = {{"DriverName", "DataSnap"}, {"CommunicationProtocol", "tcp/ip"}, {"HostName", "127.0.0.1"},
                    {"Port", std::to_string(port)}, {"DatasnapContext", "datasnap/"}, {"Filters", "{}"}};
    return c;
}

void remoteCall(std::uint16_t port)
{
    // A fresh connection per iteration, so connect, probe, prepare, execute and close are all
    // inside the timed loop.
    net::DbxConnection conn;
    conn.open(settings(port));
    {
        auto cmd = conn.createCommand();
        cmd->prepare("TServerMethods1.Concat");
        cmd->setValue(0, std::int64_t(42));
        cmd->setValue(1, std::u16string(u"abc"));
        cmd->execute();
        // The inputs sit at indexes 0 and 1; the result is read at index 2 and passed to
        // DoNotOptimize so the execute is not dropped.
        benchmark::DoNotOptimize(cmd->value(2));
    }
    // The command was destroyed at the end of the inner block, before the connection closes.
    conn.close();
}

// The bytes of one call, recorded from the real exchange: what the client sends in each round
// trip and what the server answers.
struct Exchange {
    std::vector<std::pair<std::string, std::string>> trips; // request bytes, reply bytes
    std::string closing;                                     // command_close + disconnect
};

Exchange record(std::uint16_t port)
{
    // Replays the client's frames through a raw socket against the real server.
    Exchange e;
    // Each send and receive gets its own five-second deadline, unlike rawCycle, which gives the
    // whole cycle one.
    net::Socket s = net::Socket::connectTo("127.0.0.1", port, std::chrono::seconds(5));
    const auto deadline = [] { return net::Clock::now() + std::chrono::seconds(5); };
    FrameReader frames(FrameReader::Role::Client);
    auto trip = [&](const std::string &req) {
        s.sendAll(req, deadline());
        std::string reply;
        char buf[4096];
        Frame f;
        while (true) {
            // Buffered bytes are parsed before reading more, so a reply already received in full
            // ends the trip without another receive. A probe answer is stored as kProbeReply; any
            // other complete frame is stored with its own bytes.
            const auto ev = frames.next(f);
            if (ev == FrameReader::Event::Probe) {
                reply = std::string(kProbeReply);
                break;
            }
            if (ev == FrameReader::Event::Frame) {
                reply = f.bytes;
                break;
            }
            const std::size_t n = s.receiveSome(buf, sizeof buf, deadline());
            // receiveSome returning zero means the peer closed; throwing stops the loop from
            // spinning on a dead socket.
            if (n == 0)
                throw std::runtime_error("the server closed the connection");
            frames.feed(buf, n);
        }
        e.trips.emplace_back(req, reply);
    };
    // Four round trips in the order the client makes them: probe, connect, prepare, execute. Each
    // request and reply pair is stored so the Replayer can answer in the same order.
    trip(std::string(kProbe));
    trip(encode(ConnectRequest{settings(port).properties}));
    PrepareRequest p;
    p.text = "TServerMethods1.Concat";
    trip(encode(p));
    ExecuteRequest x;
    x.commandHandle = 0;
    // The encoded parameter row is built with an explicit length of 7, so every byte of the
    // literal is kept.
    x.row = std::string("\x61\x2A\x23" "abc" "\xC0", 7);
    trip(encode(x));
    // Close and disconnect are sent together without waiting for replies; rawCycle sends them the
    // same way.
    e.closing = encode(CommandCloseRequest{0}) + encode(DisconnectRequest{0});
    s.sendAll(e.closing, deadline());
    return e;
}

// A server that answers each expected request with its recorded reply, nothing else.
class Replayer {
public:
    explicit Replayer(Exchange e) : m_e(std::move(e))
    {
        // Port 0 lets the system pick a free port, read back through port().
        m_listener.listen("127.0.0.1", 0);
        m_thread = std::thread([this] { loop(); });
    }
    ~Replayer()
    {
        // loop() checks m_stop between accepts, and an accept with no client times out after 100
        // ms, so an idle loop sees the flag within about that time.
        m_stop = true;
        m_thread.join();
    }
    std::uint16_t port() const { return m_listener.port(); }
    const Exchange &exchange() const { return m_e; }

private:
    void loop()
    {
        std::vector<char> buf(65536);
        while (!m_stop) {
            net::Socket s = m_listener.accept(std::chrono::milliseconds(100));
            if (!s.isOpen())
                continue;
            try {
                const auto deadline = net::Clock::now() + std::chrono::seconds(5);
                // Request bytes are read only up to the expected length, never past it, so the
                // next request is not consumed; their content is not compared.
                for (const auto &[req, reply] : m_e.trips) {
                    std::size_t got = 0;
                    while (got < req.size()) {
                        const std::size_t n = s.receiveSome(buf.data(), std::min(buf.size(), req.size() - got), deadline);
                        if (n == 0)
                            throw std::runtime_error("closed");
                        got += n;
                    }
                    s.sendAll(reply, deadline);
                }
                // Drains the closing bytes until the client closes; an error or timeout lands in
                // the catch, which drops the connection and returns to accepting.
                while (s.receiveSome(buf.data(), buf.size(), deadline) > 0) {
                }
            } catch (const std::exception &) {
            }
        }
    }
    Exchange m_e;
    net::Listener m_listener;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

void rawCycle(const Replayer &r)
{
    net::Socket s = net::Socket::connectTo("127.0.0.1", r.port(), std::chrono::seconds(5));
    const auto deadline = net::Clock::now() + std::chrono::seconds(5);
    char buf[4096];
    // Sends each recorded request and counts reply bytes until the recorded length has arrived;
    // the replayer sends the next reply only after the next request, so a read never spans two
    // replies.
    for (const auto &[req, reply] : r.exchange().trips) {
        s.sendAll(req, deadline);
        std::size_t got = 0;
        while (got < reply.size()) {
            const std::size_t n = s.receiveSome(buf, sizeof buf, deadline);
            if (n == 0)
                throw std::runtime_error("closed");
            got += n;
        }
    }
    // No reply is awaited for the closing bytes; the socket closes when s goes out of scope.
    s.sendAll(r.exchange().closing, deadline);
}

void BM_RemoteCall(benchmark::State &state)
{
    const std::uint16_t port = server().port();
    for (auto _ : state)
        remoteCall(port);
}
BENCHMARK(BM_RemoteCall)->UseRealTime()->MinTime(2.0);

void BM_RawTcpCycle(benchmark::State &state)
{
    // Recording runs once, on the first call, against the real server, so the replayer returns the
    // bytes a real call received.
    static Replayer replayer(record(server().port()));
    for (auto _ : state)
        rawCycle(replayer);
}
BENCHMARK(BM_RawTcpCycle)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Google Benchmark appends the MinTime and UseRealTime settings to the run names, hence these
    // keys. The ratio is printed only if both runs exist (a filter may exclude one) and the raw
    // time is positive, which keeps the division defined.
    const auto call = reporter.times.find("BM_RemoteCall/min_time:2.000/real_time");
    const auto raw = reporter.times.find("BM_RawTcpCycle/min_time:2.000/real_time");
    if (call != reporter.times.end() && raw != reporter.times.end() && raw->second > 0)
        std::printf("remote call / raw TCP cycle of the same bytes: %.2f (goal <= 2)\n", call->second / raw->second);
    benchmark::Shutdown();
    return 0;
}
