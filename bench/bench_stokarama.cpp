// Stock search over a 100,000-part catalogue: the remote method against the bare SQL query
// with the same search condition and row limit.
//   bench_stokarama [--benchmark_filter=...]

#include "core/demodata.h"
#include "core/store.h"
#include "core/tservermethods1.h"
#include "core/turkish.h"
#include "core/yonetim.h"

#include "bench/ciplaksorgu.h"
#include "bench/katalog.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <iterator>

namespace {

struct Katalog {
    QTemporaryDir dir;
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::TServerMethods1> methods;
    TSonucBilgisi oturum;

    Katalog()
    {
        store = bench::yuzBinParca(dir.filePath(QStringLiteral("bench.db")));
        QSqlDatabase d = store->db();
        const int carino = server::insertReturningId(
            d, QStringLiteral("INSERT INTO cariler (carikod, cariadi, isk1, isk2) VALUES ('B1', 'BENCH', 10, 5) RETURNING carino"),
            {});
        server::YeniKullanici k;
        k.adi = QStringLiteral("BENCH");
        k.carino = carino;
        server::kullaniciEkle(*store, k);
        server::bilgisayarKaydet(*store, QStringLiteral("PC-BENCH"), k.adi);
        methods = std::make_unique<server::TServerMethods1>(*store);
        oturum = methods->BuyukGetir(QStringLiteral("PC-BENCH"));
        // Both queries then read the database file, not pages the load left in the write-ahead log.
        server::run(d, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {});

        // What a user types that the catalogue decides: a part's barcode, and the first two
        // groups of an OEM number written with blanks.
        QSqlQuery q = server::run(d, QStringLiteral("SELECT barkodno FROM stoklar WHERE stokno = 50000"), {});
        barkod = q.next() ? q.value(0).toString() : QString();
        q = server::run(d, QStringLiteral("SELECT oem1 FROM stoklar WHERE oem1 LIKE '____ ___ ___' ORDER BY stokno LIMIT 1"), {});
        oemParcasi = q.next() ? q.value(0).toString().left(8) : QString();
    }

    QString barkod;
    QString oemParcasi;
};

Katalog &katalog()
{
    static Katalog k;
    return k;
}

// One word on many parts (a name word that is also a brand's) ranks the most rows. Then what
// users type: two words in another order than the name's, Turkish letters without their marks
// ("YAĞ FİLTRESİ"), a barcode and a part of an OEM number with its blanks.
const char *const kAramalar[] = {"FREN DISKI ON", "YF-1", "BOGAZICI AMORTISOR", "7701", "FREN",
                                 "DISKI FREN", "YAG FILTRESI"};
constexpr int kAramaSayisi = int(std::size(kAramalar)) + 2;

QString arama(int i)
{
    if (i < int(std::size(kAramalar)))
        return QString::fromLatin1(kAramalar[i]);
    return i == int(std::size(kAramalar)) ? katalog().barkod : katalog().oemParcasi;
}

void BM_StokAraGetir(benchmark::State &state)
{
    Katalog &k = katalog();
    const QString text = arama(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        const server::ResultTable t = k.methods->StokAraGetir(text, k.oturum);
        rows = t.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(arama(int(state.range(0))).toStdString() + ", rows " + std::to_string(rows));
}

// The same condition on the indexed search key, the same limit, the columns read and nothing else.
void BM_ciplakSorgu(benchmark::State &state)
{
    Katalog &k = katalog();
    QVariantList params;
    const QString sql = bench::ciplakAramaSorgusu(arama(int(state.range(0))), params);
    QSqlDatabase d = k.store->db();
    int rows = 0;
    for (auto _ : state)
        rows = bench::ciplakArama(d, sql, params);
    state.SetLabel(arama(int(state.range(0))).toStdString() + ", rows " + std::to_string(rows));
}

BENCHMARK(BM_StokAraGetir)->DenseRange(0, kAramaSayisi - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ciplakSorgu)->DenseRange(0, kAramaSayisi - 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
