// The grid's model and layout rules without widgets: weighted widths, export names, the row
// mapping under filter, sort and groups, summaries, and a dataset that changes underneath.

#include "gridfixture.h"

#include "platform/grid/gridmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace grid;
using namespace gridtest;

namespace {

// A model over the sample cart.
struct Fixture {
    // The constructor sets the columns, then attaches the dataset, then loads the lines, so the
    // model is already attached when the rows arrive and must pick them up from the dataset's own
    // changes.
    data::ClientDataSet ds;
    GridModel model;
    Fixture()
    {
        model.setColumns(cartColumns());
        model.setDataSet(&ds);
        load(ds, sampleLines());
    }
    int column(const char *key) const { return model.findColumn(QString::fromUtf8(key)); }
    // Lists the dataset row behind each view row in view order; the tests call it only without
    // groups, where every view row is a data row.
    QList<int> shown() const
    {
        QList<int> rows;
        for (int r = 0; r < model.rowCount(); ++r)
            rows << model.dataSetRow(r);
        return rows;
    }
};

} // namespace

class TestGridModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Cell texts, sort order and the expected strings all use the Turkish locale, with dot
    // thousands and comma decimals ("1.234,50") and Turkish letter order.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void weightedLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("weights");
        // An empty expected list means weightedWidths returns no value at all, not an empty list.
        QTest::addColumn<QList<int>>("expected"); // empty: widths are kept

        // The cart's visible columns at design time: weights summing to 22 in a grid 1342 wide.
        const QList<int> cart{1, 1, 2, 2, 2, 3, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1};
        // The expected numbers fit a unit of (width − 30) / weight sum, truncated: (1342 − 30) /
        // 22 = 59.6, so each column gets its weight times 59.
        QList<int> cartWidths;
        for (int w : cart)
            cartWidths << w * 59;
        QTest::newRow("cart 1342") << 1342 << cart << cartWidths;
        // Sum 6: 1312 / 6 = 218.67, truncated to 218, so the widths are 218, 436 and 654 and the
        // leftover pixels go unused.
        QTest::newRow("unit truncated") << 1342 << QList<int>{1, 2, 3} << QList<int>{218, 436, 654};
        // (130 − 30) / 2 = 50 per unit; the zero-weight column still gets an entry of 0.
        QTest::newRow("weight 0 gets 0") << 130 << QList<int>{0, 1, 1} << QList<int>{0, 50, 50};
        QTest::newRow("only zero weights") << 1342 << QList<int>{0, 0} << QList<int>{};
        QTest::newRow("no columns") << 1342 << QList<int>{} << QList<int>{};
        // 20 is below the 30 that is set aside, so every column gets 0 rather than a negative
        // width.
        QTest::newRow("narrower than 30") << 20 << QList<int>{1, 2} << QList<int>{0, 0};
        // The −5 is treated as 0, so only 2 counts: (130 − 30) / 2 = 50, and 2 × 50 = 100.
        QTest::newRow("negative weight counts as 0") << 130 << QList<int>{-5, 2} << QList<int>{0, 100};
    }
    void weightedLayout()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, weights);
        QFETCH(QList<int>, expected);
        const auto widths = weightedWidths(width, weights);
        if (expected.isEmpty()) {
            // The optional result must be empty; only then is it safe not to dereference it.
            QVERIFY(!widths);
        } else {
            QVERIFY(widths);
            QCOMPARE(*widths, expected);
        }
    }

    void exportFileName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // .xls, .XLS and .xlsm are replaced by .xlsx; any other extension is kept and .xlsx is
        // appended after it.
        QTest::newRow("xls") << "/tmp/sepet.xls" << "/tmp/sepet.xlsx";
        QTest::newRow("upper XLS") << "/tmp/sepet.XLS" << "/tmp/sepet.xlsx";
        QTest::newRow("xlsx kept") << "/tmp/sepet.xlsx" << "/tmp/sepet.xlsx";
        QTest::newRow("xlsm") << "/tmp/sepet.xlsm" << "/tmp/sepet.xlsx";
        QTest::newRow("no extension") << "/tmp/sepet" << "/tmp/sepet.xlsx";
        // Only the file name's extension counts, so the dot in the folder name is left alone.
        QTest::newRow("dot in folder") << "/tmp/v1.2/sepet" << "/tmp/v1.2/sepet.xlsx";
        QTest::newRow("other extension") << "/tmp/sepet.txt" << "/tmp/sepet.txt.xlsx";
        // The trailing dot is dropped before .xlsx is added, so the name has no double dot.
        QTest::newRow("trailing dot") << "/tmp/sepet." << "/tmp/sepet.xlsx";
        // An empty path from a cancelled dialog stays empty and gets no extension.
        QTest::newRow("cancelled") << "" << "";
    }
    void exportFileName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(xlsxFileName(chosen), written);
    }

    // The model stays consistent through everything a screen does to a grid and its dataset.
    void modelTester()
    {
        data::ClientDataSet ds;
        GridModel model;
        // The tester is attached before any columns or data exist, so it checks the signals of
        // every step that follows, including the first load.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setColumns(cartColumns());
        model.setDataSet(&ds);
        load(ds, sampleLines());
        QCOMPARE(model.rowCount(), 4);

        // An appended and posted record adds a fifth row (MEHMET), which a later filter and the
        // row delete take part in.
        ds.Append();
        ds.FieldByName(QStringLiteral("SIRANO")).SetAsInteger(15);
        ds.FieldByName(QStringLiteral("SATICIADI")).SetAsString(QStringLiteral("MEHMET"));
        ds.Post();
        QCOMPARE(model.rowCount(), 5);

        // The AHMET filter keeps dataset rows 0 and 2, and the descending quantity sort puts row 2
        // first.
        model.setFilter(model.findColumn(QStringLiteral("SATICIADI")), {QStringLiteral("AHMET")});
        QCOMPARE(model.rowCount(), 2);
        model.sort(model.findColumn(QStringLiteral("MIKTAR")), Qt::DescendingOrder);
        QCOMPARE(model.dataSetRow(0), 2);
        // Grouping, collapsing and then editing and deleting under the filter, sort and groups
        // check that the mapping stays consistent. After the delete and the reset, 5 − 1 = 4 rows
        // remain.
        model.setGroupColumn(model.findColumn(QStringLiteral("SEC")));
        model.setAllGroupsExpanded(false);
        model.setGroupExpanded(0, true);
        ds.MoveTo(0);
        ds.Edit();
        ds.FieldByName(QStringLiteral("SEC")).SetAsInteger(0);
        ds.Post();
        ds.MoveTo(1);
        ds.Delete();
        model.clearFilters();
        model.setGroupColumn(-1);
        model.clearSort();
        QCOMPARE(model.rowCount(), 4);

        // Emptying the dataset, detaching it, reattaching it and closing it must each reset the
        // row count without leaving stale indexes.
        ds.EmptyDataSet();
        QCOMPARE(model.rowCount(), 0);
        load(ds, sampleLines());
        model.setDataSet(nullptr);
        QCOMPARE(model.rowCount(), 0);
        model.setDataSet(&ds);
        QCOMPARE(model.rowCount(), 4);
        ds.Close();
        QCOMPARE(model.rowCount(), 0);
        // With the dataset closed, an index past the last row yields an empty QVariant.
        QCOMPARE(model.data(model.index(0, 0)), QVariant());
    }

    void cellTexts()
    {
        Fixture f;
        const GridModel &model = f.model;
        // Each lookup here is given a different kind of key ("Net Tutar", "DURUM", "colSEC"), and
        // the test depends on every one of them resolving to a column.
        const int net = f.column("Net Tutar");
        const int durum = f.column("DURUM");
        const int sec = f.column("colSEC");
        QCOMPARE(model.data(model.index(0, net)).toString(), QStringLiteral("1.234,50"));
        QCOMPARE(model.data(model.index(3, net)).toString(), QStringLiteral("0,25"));
        // State pictures: the description is the text, the picture comes from the value.
        QCOMPARE(model.data(model.index(0, durum)).toString(), QStringLiteral("Var"));
        QCOMPARE(model.pictureIndex(2, durum), 2);
        // Row 3 holds the value 5. With no picture entry and no default it gets index −1, and its
        // text falls back to the raw value.
        QCOMPARE(model.pictureIndex(3, durum), -1); // 5 has no entry and no default
        QCOMPARE(model.data(model.index(3, durum)).toString(), QStringLiteral("5"));
        QCOMPARE(model.data(model.index(0, sec), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.data(model.index(1, sec), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(model.headerData(model.findColumn(QStringLiteral("SIRANO")), Qt::Horizontal).toString(),
                 QStringLiteral("SIRANO")); // no caption: the field name
    }

    void footerSummaries()
    {
        data::ClientDataSet ds;
        GridModel model;
        model.setColumns(cartColumns());
        // The summaries are set before any data is attached. An entry with no .kind uses the
        // default kind, which gives 10 for the quantities, a sum.
        model.setSummaries({{.column = QStringLiteral("BARKOD"), .kind = SummaryKind::Count},
                            {.column = QStringLiteral("MIKTAR")},
                            {.column = QStringLiteral("NETTUTAR")}});
        QSignalSpy changed(&model, &GridModel::summariesChanged);
        model.setDataSet(&ds);
        load(ds, sampleLines());
        const int barkod = model.findColumn(QStringLiteral("BARKOD"));
        const int miktar = model.findColumn(QStringLiteral("MIKTAR"));
        const int net = model.findColumn(QStringLiteral("NETTUTAR"));
        // Marked and unmarked lines alike.
        QCOMPARE(model.summaryText(barkod), QStringLiteral("4"));
        QCOMPARE(model.summaryValue(miktar).toDouble(), 10.0);
        // 1.234,50 + 99,90 + 10,00 + 0,25 = 1.344,65.
        QCOMPARE(model.summaryText(net), QStringLiteral("1.344,65"));
        // A column with no summary entry has empty summary text.
        QVERIFY(model.summaryText(model.findColumn(QStringLiteral("STOKADI"))).isEmpty());

        // The spy is cleared so that only the signal from the edit below counts.
        changed.clear();
        ds.MoveTo(1);
        ds.Edit();
        ds.FieldByName(QStringLiteral("NETTUTAR")).SetAsFloat(1000);
        ds.Post();
        QVERIFY(!changed.isEmpty());
        // Row 1 goes from 99,90 to 1000: 1.344,65 + 900,10 = 2.244,75.
        QCOMPARE(model.summaryText(net), QStringLiteral("2.244,75"));

        model.setFilter(model.findColumn(QStringLiteral("SATICIADI")), {QStringLiteral("AHMET")});
        QCOMPARE(model.summaryText(barkod), QStringLiteral("2"));
        // Summaries follow the filter: rows 0 and 2 give 1.234,50 + 10,00.
        QCOMPARE(model.summaryText(net), QStringLiteral("1.244,50"));

        ds.EmptyDataSet();
        QCOMPARE(model.summaryText(barkod), QStringLiteral("0"));
        // An empty dataset gives a count of "0" and a sum of "0,00", still with two decimals,
        // rather than empty text.
        QCOMPARE(model.summaryText(net), QStringLiteral("0,00"));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("one value") << "SATICIADI" << QStringList{"MEHMET"} << QList<int>{1};
        QTest::newRow("two values") << "SATICIADI" << QStringList{"MEHMET", "AHMET"} << QList<int>{0, 1, 2};
        QTest::newRow("blank value") << "SATICIADI" << QStringList{""} << QList<int>{3};
        // Filter values are compared with the display text, so a number must be given as it is
        // shown in the locale.
        QTest::newRow("display text of a number") << "NETTUTAR" << QStringList{"1.234,50"} << QList<int>{0};
        // Picture columns match on the description ("Yolda" is row 2, "Yok" is row 1), not on the
        // stored value.
        QTest::newRow("picture description") << "DURUM" << QStringList{"Yolda", "Yok"} << QList<int>{1, 2};
        QTest::newRow("value nobody has") << "BARKOD" << QStringList{"XX"} << QList<int>{};
        // An empty value list removes the column's filter, so all four rows show again.
        QTest::newRow("empty list clears") << "BARKOD" << QStringList{} << QList<int>{0, 1, 2, 3};
    }
    void filter()
    {
        QFETCH(QString, column);
        QFETCH(QStringList, values);
        QFETCH(QList<int>, rows);
        Fixture f;
        f.model.setFilter(f.model.findColumn(column), values);
        QCOMPARE(f.shown(), rows);
        // Without groups every view row is a data row, so dataRowCount equals the number of rows
        // shown.
        QCOMPARE(f.model.dataRowCount(), int(rows.size()));
        // A refill keeps the filter.
        load(f.ds, sampleLines());
        QCOMPARE(f.model.rowCount(), int(rows.size()));
    }

    void filterValues()
    {
        Fixture f;
        GridModel &model = f.model;
        const int satici = f.column("SATICIADI");
        const int durum = f.column("DURUM");
        // The list is sorted, with the blank value first.
        QCOMPARE(model.distinctTexts(satici), (QStringList{"", "AHMET", "MEHMET"}));
        // The values of a column follow the other columns' filters, not its own.
        model.setFilter(satici, {QStringLiteral("AHMET")});
        // The SATICIADI list stays complete while that column is filtered, so the user can still
        // pick other values. DURUM, however, only offers what rows 0 and 2 have.
        QCOMPARE(model.distinctTexts(satici), (QStringList{"", "AHMET", "MEHMET"}));
        QCOMPARE(model.distinctTexts(durum), (QStringList{"Var", "Yolda"}));
        model.clearFilters();
        QVERIFY(!model.isFiltered());
        QCOMPARE(model.rowCount(), 4);
    }

    void sorting_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("rows");
        // The quantities order the rows 1, 0, 3, 2. The net amounts descend in dataset order:
        // 1.234,50, 99,90, 10,00, 0,25.
        QTest::newRow("number ascending") << "MIKTAR" << int(Qt::AscendingOrder) << QList<int>{1, 0, 3, 2};
        QTest::newRow("number descending") << "NETTUTAR" << int(Qt::DescendingOrder) << QList<int>{0, 1, 2, 3};
        // Turkish order: F < İ < S < Ş < Y; nulls first.
        QTest::newRow("text, Turkish letters") << "STOKADI" << int(Qt::AscendingOrder) << QList<int>{0, 3, 2, 1};
        // Row 3 has a blank seller and sorts first; AHMET's rows 0 and 2 come before MEHMET's row
        // 1.
        QTest::newRow("nulls first") << "SATICIADI" << int(Qt::AscendingOrder) << QList<int>{3, 0, 2, 1};
    }
    void sorting()
    {
        QFETCH(QString, column);
        QFETCH(int, order);
        QFETCH(QList<int>, rows);
        Fixture f;
        f.model.sort(f.model.findColumn(column), Qt::SortOrder(order));
        QCOMPARE(f.shown(), rows);
        // viewRowOf is the inverse of dataSetRow: the first listed dataset row sits at view row 0.
        QCOMPARE(f.model.viewRowOf(rows.first()), 0);
    }

    void groupFooters()
    {
        data::ClientDataSet ds;
        GridModel model;
        model.setColumns(cartColumns());
        model.setDataSet(&ds);
        QList<Line> lines = sampleLines();
        // A fifth line for AHMET with a net of 500 gives AHMET 1.234,50 + 10,00 + 500 = 1.744,50
        // over 3 lines and a grand total of 1.844,65.
        lines << Line{15, 0, QStringLiteral("AK-500"), QStringLiteral("Akü"), 5, 500, 1, QStringLiteral("AHMET")};
        load(ds, lines);
        model.setGroupSummaries({{.column = QStringLiteral("NETTUTAR")},
                                 {.column = QStringLiteral("BARKOD"), .kind = SummaryKind::Count}});
        model.setSummaries({{.column = QStringLiteral("NETTUTAR")}});
        model.setGroupColumn(model.findColumn(QStringLiteral("SATICIADI")));
        const int net = model.findColumn(QStringLiteral("NETTUTAR"));
        const int barkod = model.findColumn(QStringLiteral("BARKOD"));

        // The groups are ordered by value: blank (row 3), AHMET (rows 0, 2, 4), MEHMET (row 1).
        QCOMPARE(model.groupCount(), 3);
        QCOMPARE(model.groupText(0), QString()); // the null group comes first
        QCOMPARE(model.groupText(1), QStringLiteral("AHMET"));
        QCOMPARE(model.groupText(2), QStringLiteral("MEHMET"));
        QCOMPARE(model.groupSummaryText(1, net), QStringLiteral("1.744,50"));
        QCOMPARE(model.groupSummaryText(1, barkod), QStringLiteral("3"));
        QCOMPARE(model.groupSummaryValue(2, net).toDouble(), 99.9);
        QCOMPARE(model.summaryText(net), QStringLiteral("1.844,65"));

        // Expanded: header, rows, footer per group.
        QCOMPARE(model.rowCount(), 3 + 5 + 3);
        QCOMPARE(model.rowKind(3), GridModel::RowKind::GroupHeader);
        QCOMPARE(model.data(model.index(3, 0)).toString(), QStringLiteral("AHMET"));
        QCOMPARE(model.dataSetRow(4), 0);
        QCOMPARE(model.rowKind(7), GridModel::RowKind::GroupFooter);
        QCOMPARE(model.data(model.index(7, net)).toString(), QStringLiteral("1.744,50"));

        // Collapsed: footers stay visible.
        model.setAllGroupsExpanded(false);
        // Each collapsed group keeps only its header and footer (3 × 2 = 6), so view row 3 is
        // AHMET's footer and dataset row 0 has no view row.
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.rowKind(3), GridModel::RowKind::GroupFooter);
        QCOMPARE(model.viewRowOf(0), -1);
        model.setGroupExpanded(2, true);
        // Expanding MEHMET inserts its single row 1 at view row 5, between the header at 4 and the
        // footer at 6.
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.dataSetRow(5), 1);

        // Exports see every group expanded.
        QList<int> exported;
        model.forEachExportRow([&](GridModel::RowKind kind, int index) {
            exported << (kind == GridModel::RowKind::Data ? index : -1);
        });
        // Headers and footers are reported as −1; the order matches the fully expanded layout
        // above, although the view is collapsed.
        QCOMPARE(exported, (QList<int>{-1, 3, -1, -1, 0, 2, 4, -1, -1, 1, -1}));

        // A changed value moves the row to its new group and the sums follow.
        ds.MoveTo(1);
        ds.Edit();
        ds.FieldByName(QStringLiteral("SATICIADI")).SetAsString(QStringLiteral("AHMET"));
        ds.Post();
        QCOMPARE(model.groupCount(), 2);
        QCOMPARE(model.groupSummaryText(1, barkod), QStringLiteral("4"));
        QCOMPARE(model.groupSummaryText(1, net), QStringLiteral("1.844,40"));
        // AHMET's group stays collapsed after the change even though it received the row.
        QVERIFY(!model.isGroupExpanded(1));
    }
};

// The model test needs no GUI application object; the printing test below uses QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
