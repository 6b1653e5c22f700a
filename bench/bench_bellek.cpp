// Resident memory of a 100,000-row stock list in the client. The stock-list packet is loaded
// into a client dataset on a worker thread with the grid detached, as the stock list page
// loads it, then shown in the page's grid and painted once; then the list is emptied as the
// page empties it. Both are measured against the idle program (Qt up, the grid shown and
// painted empty). Goals: the loaded list at most 3 times the packet's size above idle, and
// emptying it gives back all but a tenth of that. Exits 1 when a goal is missed.
//   build/release/bench/bench_bellek [--satir=N]
// The packet is the server's stock list over its demo catalogue, made in a child process so
// that none of the server's memory is the client's.

#include "catalogue/stokkolonlari.h"
#include "core/demodata.h"
#include "core/katalog.h"
#include "core/store.h"
#include "core/yonetim.h"
#include "core/yontemkaydi.h"
#include "platform/datasnap/packet.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/datagrid.h"
#include "remote/sonuclar.h"
#include "session/ortak.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

namespace {

// Resident set of this process in bytes (VmRSS), -1 when unreadable.
qint64 yerlesik()
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    qint64 kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::strtoll(line + 6, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}

double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// The stock list of every part of a demo catalogue, priced for a discounted customer, as the
// server sends it. Runs in the child process.
int paketiYaz(const QString &dosya, int satir)
{
    int argc = 1;
    char ad[] = "bench_bellek-paket";
    char *argv[] = {ad, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    server::Store store(dir.filePath(QStringLiteral("bellek.db")));
    store.migrate();
    server::DemoSecenekleri s;
    s.parcaSayisi = satir;
    s.resimler = false;
    server::demoKatalogYukle(store, s);
    QSqlDatabase d = store.db();
    const int carino = server::insertReturningId(
        d, QStringLiteral("INSERT INTO cariler (carikod, cariadi, isk1, isk2) VALUES ('B1', 'BELLEK', 10, 5) RETURNING carino"),
        {});
    const server::ResultTable t =
        server::katalog::stokListesi(store, QStringLiteral("1=1"), {}, carino, true, satir, true);
    const std::string paket = dsnap::writePacket(server::wireTable(t));
    QFile f(dosya);
    if (!f.open(QIODevice::WriteOnly) || f.write(paket.data(), qint64(paket.size())) != qint64(paket.size()))
        return 1;
    return t.rowCount() == satir ? 0 : 2;
}

// The packet's size, 0 when it could not be made.
qint64 paketiHazirla(const QString &dosya, int satir)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
        std::_Exit(paketiYaz(dosya, satir));
    int durum = 0;
    if (pid < 0 || waitpid(pid, &durum, 0) != pid || !WIFEXITED(durum) || WEXITSTATUS(durum) != 0)
        return 0;
    return QFile(dosya).size();
}

struct Olcum {
    qint64 paket = 0;
    qint64 bos = 0;          // idle
    qint64 yuklu = 0;        // largest increase with the list shown
    qint64 kapali = 0;       // largest remainder after emptying
    int satir = 0;
    int kolon = 0;
};

Olcum g_olcum;
QString g_dosya;
grid::DataGrid *g_grid = nullptr;
data::ClientDataSet *g_stok = nullptr;

std::unique_ptr<grid::DataGrid> stokGridi()
{
    auto g = std::make_unique<grid::DataGrid>();
    g->setOptions(katalog::stokListesiSecenekleri());
    g->setStyles(katalog::stokListesiStilleri());
    g->setColumns(katalog::stokListesiKolonlari());
    g->setFooterSummaries({{QStringLiteral("OEM1"), grid::SummaryKind::Count}});
    g->resize(1280, 800);
    g->show();
    g->applyWeights();
    return g;
}

void ciz(grid::DataGrid &g)
{
    QImage tuval(g.size(), QImage::Format_ARGB32_Premultiplied);
    g.render(&tuval);
    QCoreApplication::processEvents();
}

// One search's list: received, loaded on a worker, shown and painted; measured; emptied.
void BM_StokListesiBellek(benchmark::State &state)
{
    grid::DataGrid &g = *g_grid;
    data::ClientDataSet &stok = *g_stok;
    for (auto _ : state) {
        g.setDataSet(nullptr);
        g.beginUpdate();
        std::thread is([&] {
            // the packet as it arrives: its own bytes, held by the dataset as long as it needs them
            QFile f(g_dosya);
            if (!f.open(QIODevice::ReadOnly))
                return;
            const QVariant paket(f.readAll());
            try {
                data::DisabledControls kapali(stok);
                PaketiYukle(stok, paket);
                SayiAlanlariniBicimle(stok);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "bench_bellek: %s\n", e.what());
                stok.Close();
            }
        });
        is.join();
        g.setDataSet(&stok);
        g.endUpdate();
        ciz(g);
        state.PauseTiming();
        g_olcum.satir = stok.RecordCount();
        g_olcum.kolon = stok.FieldCount();
        g_olcum.yuklu = std::max(g_olcum.yuklu, yerlesik() - g_olcum.bos);
        if (stok.Active())
            stok.EmptyDataSet();
        ciz(g);
        g_olcum.kapali = std::max(g_olcum.kapali, yerlesik() - g_olcum.bos);
        state.ResumeTiming();
    }
    state.counters["satir"] = g_olcum.satir;
    state.counters["paket_MB"] = mb(g_olcum.paket);
    state.counters["yuklu_MB"] = mb(g_olcum.yuklu);
    state.counters["kapali_MB"] = mb(g_olcum.kapali);
}
BENCHMARK(BM_StokListesiBellek)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    int satir = 100000;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--satir=", 8) == 0) {
            satir = std::atoi(argv[i] + 8);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    if (satir <= 0) {
        std::fprintf(stderr, "bench_bellek: --satir must be above 0\n");
        return 2;
    }
    // before Qt starts a thread: the child only makes the packet
    const QTemporaryDir dir;
    g_dosya = dir.filePath(QStringLiteral("stoklistesi.paket"));
    g_olcum.paket = paketiHazirla(g_dosya, satir);
    if (g_olcum.paket <= 0) {
        std::fprintf(stderr, "bench_bellek: the stock-list packet could not be made\n");
        return 2;
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    data::ClientDataSet stok;
    auto g = stokGridi();
    g->setDataSet(&stok);
    g_grid = g.get();
    g_stok = &stok;
    ciz(*g);
    ciz(*g);
    malloc_trim(0);
    g_olcum.bos = yerlesik();

    std::printf("stock list packet %.1f MB, %d rows; idle program %.1f MB resident\n", mb(g_olcum.paket), satir,
                mb(g_olcum.bos));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_olcum.satir != satir) {
        std::fprintf(stderr, "bench_bellek: %d rows loaded, %d expected\n", g_olcum.satir, satir);
        return 1;
    }
    const double oran = double(g_olcum.yuklu) / double(g_olcum.paket);
    const double kalan = g_olcum.yuklu > 0 ? double(std::max<qint64>(g_olcum.kapali, 0)) / double(g_olcum.yuklu) : 0;
    std::printf("%d rows x %d columns\n", g_olcum.satir, g_olcum.kolon);
    std::printf("list loaded and shown: %.1f MB above idle, %.2f x the packet (goal <= 3)\n", mb(g_olcum.yuklu), oran);
    std::printf("list emptied:          %.1f MB above idle, %.1f %% of the increase kept (goal <= 10 %%)\n",
                mb(g_olcum.kapali), 100 * kalan);
    // what of the rest is free memory the allocator keeps rather than memory still in use
    malloc_trim(0);
    std::printf("after malloc_trim(0):  %.1f MB above idle\n", mb(yerlesik() - g_olcum.bos));
    return oran <= 3 && kalan <= 0.1 ? 0 : 1;
}
