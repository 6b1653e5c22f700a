// The grid's work on load and first paint must not grow with the row count, and scrolling a
// large list must stay cheap. Compare BM_AttachAndFirstPaint/100000 with /100 (goal: ≤ 1.5×).
//   build/release/bench/bench_grid --benchmark_min_time=1

#include "platform/dataset/clientdataset.h"
#include "platform/grid/datagrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A stock list as the search returns it.
void fillStock(data::ClientDataSet &ds, int rows)
{
    using data::FieldType;
    // The order matters: the loader below fills fields by index, 0 for STOK_STOKNO through 10 for
    // KDVDAHIL.
    const QList<data::FieldDef> defs{
        {QStringLiteral("STOK_STOKNO"), FieldType::Int32, 0, false},
        {QStringLiteral("DURUM"), FieldType::Int32, 0, false},
        {QStringLiteral("BARKOD"), FieldType::WideString, 30, false},
        {QStringLiteral("ADI"), FieldType::WideString, 80, false},
        {QStringLiteral("MARKA"), FieldType::WideString, 30, false},
        {QStringLiteral("MODEL"), FieldType::WideString, 30, false},
        {QStringLiteral("OEM1"), FieldType::WideString, 30, false},
        {QStringLiteral("INDIRIMYAZI"), FieldType::WideString, 20, false},
        {QStringLiteral("LISTEFIYAT1"), FieldType::Double, 0, false},
        {QStringLiteral("NETFIYAT"), FieldType::Double, 0, false},
        {QStringLiteral("KDVDAHIL"), FieldType::Double, 0, false},
    };
    // The loader must be given its fields before any row and finished with finish().
    auto loader = ds.beginLoad(data::ClientDataSet::LoadMode::ReplaceFields);
    loader->setFields(defs);
    // Room for every row up front, so the rows are not reallocated during the fill.
    loader->reserve(size_t(rows));
    // Passes the string's own UTF-16 buffer and length.
    auto text = [&](int col, const QString &s) {
        loader->text(col, reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
    };
    for (int r = 0; r < rows; ++r) {
        loader->beginRow();
        loader->integer(0, r);
        // DURUM takes the values 0..5, which are exactly the six values the state column maps to
        // pictures.
        loader->integer(1, r % 6);
        text(2, QStringLiteral("BRK-%1").arg(r, 7, 10, QLatin1Char('0')));
        text(3, QStringLiteral("Fren balatası ön takım seramik %1").arg(r));
        text(4, QStringLiteral("MARKA %1").arg(r % 40));
        text(5, QStringLiteral("MODEL %1").arg(r % 300));
        text(6, QStringLiteral("OEM%1").arg(r * 7));
        // A fixed text with no argument filled in; every row gets the same discount text.
        text(7, QStringLiteral("%10+5"));
        // Prices repeat every 1,000, 900 and 1,100 rows: row 1234 gets 334, 419 and 236.
        loader->real(8, 100 + r % 1000);
        loader->real(9, 85 + r % 900);
        loader->real(10, 102 + r % 1100);
        loader->endRow();
    }
    loader->finish();
    // Gives the price fields a display format, which the custom price cell reads through
    // displayText.
    for (const char *f : {"LISTEFIYAT1", "NETFIYAT", "KDVDAHIL"})
        ds.FieldByName(QString::fromLatin1(f)).SetDisplayFormat(QStringLiteral("#,###,##0.00"));
}

QPixmap statePixmap(int i)
{
    QPixmap pm(24, 24);
    // One colour per image index, with the hue stepping 40 degrees: index 8 gets hue 320.
    pm.fill(QColor::fromHsv((i * 40) % 360, 200, 200));
    return pm;
}

std::unique_ptr<grid::DataGrid> stockGrid()
{
    using namespace grid;
    auto g = std::make_unique<DataGrid>();
    // One cell made from three fields, so painting it reads three formatted values per row.
    const CellPainter prices = [](QPainter &p, const CellContext &c) {
        p.fillRect(c.rect, c.background);
        p.drawText(c.rect.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Liste Fiyatı: %1\r\nNetFiyat: %2\r\nKDV li Fiyat: %3")
                       .arg(c.displayText(QStringLiteral("LISTEFIYAT1")), c.displayText(QStringLiteral("NETFIYAT")),
                            c.displayText(QStringLiteral("KDVDAHIL"))));
    };
    g->setColumns({
        {.field = QStringLiteral("DURUM"), .caption = QStringLiteral("Durum"),
         .kind = statePicture(Images(statePixmap), {{0, 4}, {1, 0}, {2, 8}, {3, 2}, {4, 1}, {5, 5}})},
        {.field = QStringLiteral("OEM1"), .caption = QStringLiteral("Oem1"), .weight = 2, .visible = false},
        {.field = QStringLiteral("BARKOD"), .caption = QStringLiteral("Barkod"), .weight = 2, .kind = wrappedText()},
        {.field = QStringLiteral("ADI"), .caption = QStringLiteral("Açıklama"), .weight = 4, .kind = wrappedText()},
        {.field = QStringLiteral("STOK_STOKNO"), .visible = false, .chooser = false, .focusable = false},
        {.field = QStringLiteral("MARKA"), .caption = QStringLiteral("Marka"), .weight = 2, .kind = wrappedText()},
        {.field = QStringLiteral("MODEL"), .caption = QStringLiteral("Model"), .weight = 2, .kind = wrappedText()},
        {.field = QStringLiteral("INDIRIMYAZI"), .caption = QStringLiteral("İndirim Oran"), .weight = 2,
         .kind = label()},
        {.field = QStringLiteral("LISTEFIYAT1"), .caption = QStringLiteral("Liste Fiyatı"), .weight = 2,
         .kind = number()},
        {.field = QStringLiteral("NETFIYAT"), .caption = QStringLiteral("Net Fiyatı"), .weight = 2, .kind = number()},
        {.name = QStringLiteral("FiyatBilgisi"), .caption = QStringLiteral("Fiyat Bilgisi"), .weight = 2,
         .kind = custom(prices)},
    });
    ViewOptions o;
    o.headerHeight = 40;
    o.rowHeight = 50;
    o.indicatorWidth = 5;
    o.footer = true;
    g->setOptions(o);
    // Two count summaries in the footer, one on the hidden OEM1 column and one on BARKOD.
    g->setFooterSummaries({{.column = QStringLiteral("OEM1"), .kind = SummaryKind::Count},
                           {.column = QStringLiteral("BARKOD"), .kind = SummaryKind::Count}});
    g->resize(1280, 800);
    g->show();
    // The weights are applied after the grid is shown at its final size.
    g->applyWeights();
    return g;
}

// A filled dataset is bound to the grid (as after a background load) and the grid paints once.
void BM_AttachAndFirstPaint(benchmark::State &state)
{
    data::ClientDataSet ds;
    // The dataset is filled once, outside the timed loop, so only binding and painting are timed.
    fillStock(ds, int(state.range(0)));
    auto g = stockGrid();
    QImage canvas(g->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Untimed: the grid is detached and painted empty, so every timed step attaches from
        // scratch.
        state.PauseTiming();
        g->setDataSet(nullptr);
        g->render(&canvas);
        state.ResumeTiming();
        // The attach is wrapped in beginUpdate/endUpdate as a background load would do, and the
        // timed render is the first paint with data.
        g->beginUpdate();
        g->setDataSet(&ds);
        g->endUpdate();
        g->render(&canvas);
    }
    state.counters["rows"] = double(state.range(0));
}
// The same step at 100 and at 100,000 rows, so the two times can be compared against the 1.5 x
// goal.
BENCHMARK(BM_AttachAndFirstPaint)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

// One page down and a paint, through a list of 100,000 rows.
void BM_ScrollPage(benchmark::State &state)
{
    data::ClientDataSet ds;
    fillStock(ds, 100000);
    auto g = stockGrid();
    g->setDataSet(&ds);
    QImage canvas(g->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = g->view()->verticalScrollBar();
    // One paint before the loop, so the first timed step does not pay for the grid's first paint.
    g->render(&canvas);
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        // Wraps back to the top after the last page, so every iteration really scrolls.
        bar->setValue(next > bar->maximum() ? 0 : next);
        g->render(&canvas);
    }
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond);

// A header click on a text column of 100,000 rows, then on a number column.
void BM_SortColumn(benchmark::State &state)
{
    data::ClientDataSet ds;
    fillStock(ds, 100000);
    auto g = stockGrid();
    g->setDataSet(&ds);
    // Argument 1 sorts the text column ADI and argument 0 sorts the number column NETFIYAT.
    const QString column = state.range(0) ? QStringLiteral("ADI") : QStringLiteral("NETFIYAT");
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        g->sortBy(column, order);
        // The direction flips every iteration, so no sort starts from a list already in the order
        // it asks for.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.SetLabel(column.toStdString());
}
BENCHMARK(BM_SortColumn)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless set; the grids are painted into images and never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
