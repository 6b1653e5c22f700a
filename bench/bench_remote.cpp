// Decoding a 100,000-row x 30-column dataset packet into a client dataset, against Qt's JSON
// parser reading the same table and against a memcpy of the packet. The ratios are printed at
// the end (goals: the JSON parse at least 5 times slower, at most 10 memcpy times).

#include "platform/datasnap/datetime.h"
#include "platform/datasnap/packet.h"
#include "platform/dataset/clientdataset.h"
#include "remote/sonuclar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

using namespace dsnap;

// Rows in the shared table; with 30 columns that makes 3,000,000 cells.
constexpr int kRows = 100000;

// A cart-like table: 30 columns of integers, prices, texts, dates and flags.
const Table &table()
{
    // Built once on first use and shared by packet() and json(), so both encode the same cells.
    static const Table t = [] {
        Table built;
        for (int c = 0; c < 30; ++c) {
            // Types cycle with the column index modulo 6, so each of the six types fills five of
            // the 30 columns; the two string types get a size of 30, the others 0.
            const ColumnType types[] = {ColumnType::Int32, ColumnType::Double, ColumnType::WideString,
                                        ColumnType::AnsiString, ColumnType::DateTime, ColumnType::Boolean};
            const ColumnType type = types[c % 6];
            built.columns.push_back({"KOLON" + std::to_string(c), type,
                                 type == ColumnType::WideString || type == ColumnType::AnsiString ? 30 : 0});
        }
        built.rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            std::vector<Cell> row;
            row.reserve(30);
            for (int c = 0; c < 30; ++c) {
                // Values vary with row and column: for r = 2, c = 7 (c % 6 == 1) the double is 2 *
                // 1.25 + 7 = 9.5. Day numbers stay within 1..28 so every month gives a valid date,
                // and every third row holds true.
                switch (c % 6) {
                case 0: row.emplace_back(std::int64_t(r * 31 + c)); break;
                case 1: row.emplace_back(r * 1.25 + c); break;
                case 2: row.emplace_back(u"Fren balatası ön " + std::u16string(1, char16_t(u'A' + (r + c) % 26))); break;
                case 3: row.emplace_back(u"STOK-" + std::u16string(1, char16_t(u'0' + r % 10)) + u"-ÇŞĞ"); break;
                case 4: row.emplace_back(daysFromCivil(2024, 1 + r % 12, 1 + r % 28) * kMsPerDay + r % 86400000); break;
                default: row.emplace_back(r % 3 == 0); break;
                }
            }
            built.rows.push_back(std::move(row));
        }
        return built;
    }();
    return t;
}

const QByteArray &packet()
{
    static const QByteArray p = [] {
        // The packet is written once and copied into a QByteArray that the decode benchmarks and
        // the memcpy all read.
        const std::string s = writePacket(table());
        return QByteArray(s.data(), qsizetype(s.size()));
    }();
    return p;
}

// The same table as JSON: {"fields":[...],"rows":[[...],...]}.
const QByteArray &json()
{
    static const QByteArray j = [] {
        QJsonArray fields;
        for (const Column &c : table().columns)
            fields.append(QJsonObject{{QStringLiteral("name"), QString::fromStdString(c.name)},
                                      {QStringLiteral("type"), QString::fromLatin1(columnTypeName(c.type))}});
        QJsonArray rows;
        for (const auto &row : table().rows) {
            QJsonArray r;
            for (const Cell &cell : row) {
                // Integers become doubles, as JSON numbers are; both string column types are
                // u16string cells and become JSON strings.
                if (const auto *i = std::get_if<std::int64_t>(&cell))
                    r.append(double(*i));
                else if (const auto *d = std::get_if<double>(&cell))
                    r.append(*d);
                else if (const auto *s = std::get_if<std::u16string>(&cell))
                    r.append(QString::fromStdU16String(*s));
                else if (const auto *b = std::get_if<bool>(&cell))
                    r.append(*b);
            }
            rows.append(r);
        }
        return QJsonDocument(QJsonObject{{QStringLiteral("fields"), fields}, {QStringLiteral("rows"), rows}})
            .toJson(QJsonDocument::Compact);
    }();
    return j;
}

void BM_PacketIntoClientDataSet(benchmark::State &state)
{
    // The QVariant is made once outside the loop; each iteration builds an empty ClientDataSet and
    // loads into it, so its construction and storage count in the time.
    const QVariant v(packet());
    for (auto _ : state) {
        data::ClientDataSet ds;
        PaketiYukle(ds, v);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    // Bytes per iteration are the packet's size, so this throughput compares directly with the
    // memcpy figure.
    state.SetBytesProcessed(state.iterations() * packet().size());
}
BENCHMARK(BM_PacketIntoClientDataSet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoder alone, into a sink that only counts: the part of the first figure that is not
// the client dataset's storage.
class CountingSink : public RowSink {
public:
    std::size_t cells = 0;
    void setColumns(const std::vector<Column> &) override {}
    void beginRow() override {}
    // The per-cell callbacks count every cell, nulls included, while row() below counts only
    // non-null values.
    void null(int) override { ++cells; }
    void integer(int, std::int64_t) override { ++cells; }
    void real(int, double) override { ++cells; }
    void boolean(int, bool) override { ++cells; }
    void text(int, const char16_t *, std::size_t) override { ++cells; }
    void bytes(int, const char *, std::size_t) override { ++cells; }
    void dateTime(int, std::int64_t) override { ++cells; }
    void endRow() override {}
    // whole rows with text in place, as the client dataset takes them
    bool takesRows() const override { return true; }
    void row(const RowValue *values, std::size_t count) override
    {
        for (std::size_t i = 0; i < count; ++i)
            cells += values[i].kind != RowValue::Kind::Null;
    }
};

void BM_PacketDecodeOnly(benchmark::State &state)
{
    // A view over the cached packet, so no copy is made inside the timed loop.
    const std::string_view bytes(packet().constData(), std::size_t(packet().size()));
    for (auto _ : state) {
        CountingSink sink;
        decodeBinaryPacket(bytes, sink);
        benchmark::DoNotOptimize(sink.cells);
    }
    state.SetBytesProcessed(state.iterations() * packet().size());
}
BENCHMARK(BM_PacketDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtJsonParse(benchmark::State &state)
{
    for (auto _ : state) {
        QJsonParseError err;
        // json() was already built by main's size print, so only the parse is timed.
        const QJsonDocument d = QJsonDocument::fromJson(json(), &err);
        benchmark::DoNotOptimize(d.object().size());
    }
    state.SetBytesProcessed(state.iterations() * json().size());
}
BENCHMARK(BM_QtJsonParse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyPacket(benchmark::State &state)
{
    // The target is allocated once; each iteration copies the whole packet into it, and
    // ClobberMemory keeps the copy from being optimized away.
    std::string target(std::size_t(packet().size()), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), packet().constData(), target.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * packet().size());
}
BENCHMARK(BM_MemcpyPacket)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Calling packet() and json() here builds the table, packet and JSON before any benchmark
    // runs, so none of that setup lands in a timed loop.
    std::printf("packet %lld bytes, JSON %lld bytes, %d rows x 30 columns\n", qlonglong(packet().size()),
                qlonglong(json().size()), kRows);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 for a benchmark the filter left out; these names end only in /real_time
    // because no MinTime is set in this file.
    const double decode = reporter.times["BM_PacketIntoClientDataSet/real_time"];
    const double decoder = reporter.times["BM_PacketDecodeOnly/real_time"];
    const double parse = reporter.times["BM_QtJsonParse/real_time"];
    const double copy = reporter.times["BM_MemcpyPacket/real_time"];
    // The zero checks keep the divisions defined when a benchmark was filtered out.
    if (decode > 0 && decoder > 0 && copy > 0) {
        std::printf("into a client dataset: Qt JSON parse / decode %.2f (goal >= 5), decode / memcpy %.1f (goal <= 10)\n",
                    parse / decode, decode / copy);
        std::printf("decoder alone:         Qt JSON parse / decode %.2f, decode / memcpy %.1f\n", parse / decoder,
                    decoder / copy);
    }
    benchmark::Shutdown();
    return 0;
}
