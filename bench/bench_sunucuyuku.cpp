// kolvex-server under load: 64 clients on loopback, each call on a connection of its own as the
// client program makes them (open, proxy, call, close). Reports calls per second and errors.
//   bench_sunucuyuku [--benchmark_filter=...]

#include "core/demodata.h"
#include "core/store.h"
#include "core/tservermethods1.h"
#include "core/yontemkaydi.h"

#include "platform/datasnap/packet.h"
#include "platform/net/server.h"
#include "remote/baglanti.h"
#include "remote/tservermethods1client.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

// Members are destroyed in reverse order, so rpc goes before the registry, methods and store it
// was built on.
struct Sunucu {
    QTemporaryDir dir;
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::TServerMethods1> methods;
    net::MethodRegistry registry;
    std::unique_ptr<net::Server> rpc;
    TSonucBilgisi oturum;

    Sunucu()
    {
        // The database lives in the temporary directory, which is removed when dir is destroyed.
        store = std::make_unique<server::Store>(dir.filePath(QStringLiteral("yuk.db")));
        store->migrate();
        server::DemoSecenekleri s;
        s.resimler = false;
        server::demoVerisiYukle(*store, s);
        methods = std::make_unique<server::TServerMethods1>(*store);
        server::yontemleriKaydet(registry, *methods);
        net::ServerOptions opt;
        // One server thread per benchmark client thread, with room for 256 pending connections.
        opt.threads = 64;
        opt.maxPendingConnections = 256;
        rpc = std::make_unique<net::Server>(registry, opt);
        rpc->start();
        // Logged in from loopback, as a client would: its calls without a record are answered.
        const server::erisim::CagriKapsami giris(methods->bekci(), QStringLiteral("127.0.0.1"), "BuyukGetir");
        oturum = methods->BuyukGetir(QStringLiteral("DEMO-MUSTERI"));
    }
};

Sunucu &sunucu()
{
    static Sunucu s;
    return s;
}

// Added to by all 64 client threads, hence atomic; main prints the total after every run.
std::atomic<long> g_hatalar{0};

// One call of the given kind, on a fresh connection.
void cagir(TSQLConnection &bag, int tur, const TSonucBilgisi &oturum)
{
    bag.Open();
    {
        // The proxy is scoped to this block so it is gone before bag.Close().
        TServerMethods1Client p(bag.DBXConnection());
        switch (tur) {
        case 0: benchmark::DoNotOptimize(p.StokAraGetir(QStringLiteral("fren disk"), oturum)); break;
        case 1: benchmark::DoNotOptimize(p.SepetVer2(oturum.CARINO)); break;
        default: {
            TDBXReader *r = p.BalonGetir(oturum);
            // Every row of the reader is read, so the time covers the whole result, not only the
            // call.
            while (r->Next())
                benchmark::DoNotOptimize(r->Value(0).AsInt32());
        }
        }
    }
    bag.Close();
}

void BM_istemciler(benchmark::State &state)
{
    Sunucu &s = sunucu();
    // Each benchmark thread has its own connection object; only the server and the session are
    // shared.
    TSQLConnection bag;
    bag.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    bag.SetParam(QStringLiteral("Port"), QString::number(s.rpc->port()));
    bag.SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("30000"));
    const int tur = int(state.range(0));
    long hatalar = 0;
    for (auto _ : state) {
        try {
            cagir(bag, tur, s.oturum);
        } catch (const std::exception &) {
            ++hatalar;
            // Closed so that the next iteration's Open starts from a closed connection.
            bag.Close();
        }
    }
    g_hatalar += hatalar;
    // One item per call, so items per second reads as calls per second.
    state.SetItemsProcessed(state.iterations());
    state.counters["hatalar"] = benchmark::Counter(double(hatalar), benchmark::Counter::kDefaults);
    static const char *const adlar[] = {"StokAraGetir", "SepetVer2", "BalonGetir"};
    state.SetLabel(adlar[tur]);
}

// Arguments 0 to 2 choose the method in cagir and the label; each runs with 64 threads for at
// least three seconds of real time.
BENCHMARK(BM_istemciler)->Arg(0)->Arg(1)->Arg(2)->Threads(64)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the server before the benchmarks start, so its setup and the demo data load fall
    // outside every timed run.
    sunucu();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("errors in all runs: %ld\n", g_hatalar.load());
    return 0;
}
