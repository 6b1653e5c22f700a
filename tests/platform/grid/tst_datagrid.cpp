// The grid widget as a screen uses it: layout, focus and keys, search, header filter and column
// menu, groups, export read back from the workbook, and a look at every display kind.

#include "gridfixture.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "platform/services/recorder.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/theme.h"
#include "support/resimkaydet.h"

#include <QAction>
#include <QBuffer>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <algorithm>

using namespace grid;
using namespace gridtest;

namespace {

// Viewport coordinates, as mouse events need them. The key is passed to columnIndex as given; the
// tests pass fields, column names and captions to it.
QPoint cellCenter(DataGrid &g, int viewRow, const QString &key)
{
    return g.view()->visualRect(g.model()->index(viewRow, g.columnIndex(key))).center();
}

// Dataset row for each view row, in view order, so the result shows the effect of sorting,
// filtering and grouping.
QList<int> shownRows(const DataGrid &g)
{
    QList<int> rows;
    for (int r = 0; r < g.model()->rowCount(); ++r)
        rows << g.model()->dataSetRow(r);
    return rows;
}

// A real PNG encoded in memory, used as picture blob content.
QByteArray pngBytes(const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient grad(0, 0, size.width(), size.height());
    grad.setColorAt(0, QColor(0x00, 0x40, 0x80));
    grad.setColorAt(1, QColor(0xF0, 0xA0, 0x00));
    p.fillRect(img.rect(), grad);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("KAMPANYA"));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

// Each slot builds its own dataset and grid. The only state shared between slots is the default
// locale.
class TestDataGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Turkish number formatting gives results such as "1.234,50" and "0,25". Turkish case mapping
    // is what lets "is" find "İS-400".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void sizing()
    {
        data::ClientDataSet ds;
        DataGrid g;
        g.setColumns(cartColumns());
        g.setDataSet(&ds);
        load(ds, sampleLines());
        g.resize(1342, 400);
        // Visible weights 1 + 2 + 3 + 1 + 1 + 1 = 9: unit (1342 − 30) ÷ 9 = 145.
        QVERIFY(g.applyWeights());
        // 1312 ÷ 9 = 145.8 is truncated to the unit 145, and each width is weight × unit: "Seç" 1
        // × 145, BARKOD 2 × 145 = 290, STOKADI 3 × 145 = 435.
        QCOMPARE(g.columnWidth(QStringLiteral("Seç")), 145);
        QCOMPARE(g.columnWidth(QStringLiteral("BARKOD")), 290);
        QCOMPARE(g.columnWidth(QStringLiteral("STOKADI")), 435);
        QCOMPARE(g.columnWidth(QStringLiteral("SATICIADI")), 100); // hidden: untouched

        // Only columns of weight 0 visible: the widths stay.
        for (const Column &c : g.columns())
            g.setColumnVisible(c.field, c.weight == 0);
        g.setColumnWidth(QStringLiteral("SIRANO"), 84);
        QVERIFY(!g.applyWeights());
        QCOMPARE(g.columnWidth(QStringLiteral("SIRANO")), 84);

        // Best fit: wide enough for the longest text and for the header.
        for (const Column &c : g.columns())
            g.setColumnVisible(c.field, true);
        // The upper bound checks that best fit also shrinks STOKADI from its declared 291, not
        // only grows columns.
        g.bestFit();
        const QFontMetrics fm(g.view()->font());
        QVERIFY(g.columnWidth(QStringLiteral("STOKADI")) >= fm.horizontalAdvance(QStringLiteral("Şanzıman yağı")));
        QVERIFY(g.columnWidth(QStringLiteral("STOKADI")) < 250);
        QVERIFY(g.columnWidth(QStringLiteral("MIKTAR"))
                >= QFontMetrics(g.view()->horizontalHeader()->font()).horizontalAdvance(QStringLiteral("Miktar")));

        // Auto width: the visible columns fill the view, also after a resize.
        ViewOptions autoWidth;
        autoWidth.autoWidth = true;
        g.setOptions(autoWidth);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // One width grows the view and one shrinks it. qWait(1) lets the resize be handled before
        // the visible widths are summed against the viewport.
        for (int width : {700, 1100}) {
            g.resize(width, 300);
            QTest::qWait(1);
            int sum = 0;
            for (const Column &c : g.columns())
                sum += c.visible ? c.width : 0;
            QCOMPARE(sum, g.view()->viewport()->width());
        }
    }

    void focusDoesNotMoveTheCursor()
    {
        data::ClientDataSet ds;
        DataGrid g;
        g.setColumns(cartColumns());
        g.setDataSet(&ds);
        load(ds, sampleLines());
        g.resize(900, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy focused(&g, &DataGrid::focusedRowChanged);
        QSignalSpy activated(&g, &DataGrid::doubleClicked);

        ds.First();
        // View row 2 is dataset row 2 while the grid is unsorted. Focusing it leaves the dataset
        // cursor on record 0; only locateFocused moves the cursor.
        QVERIFY(g.setFocusedRow(2));
        QCOMPARE(ds.RecNo(), 0);
        QCOMPARE(focused.last().at(0).toInt(), 2);
        QCOMPARE(g.focusedValue(QStringLiteral("SIRANO")).toInt(), 13);
        QCOMPARE(g.focusedText(QStringLiteral("BARKOD")), QStringLiteral("SN-300"));
        QVERIFY(!g.focusedValue(QStringLiteral("YOK_BOYLE")).isValid());
        QVERIFY(g.locateFocused(QStringLiteral("SIRANO")));
        QCOMPARE(ds.RecNo(), 2);

        // Re-arranging the rows keeps the focused record; new content drops the focus.
        g.sortBy(QStringLiteral("MIKTAR"), Qt::DescendingOrder);
        QCOMPARE(g.focusedRow(), 2);
        QCOMPARE(g.view()->currentIndex().row(), 0);
        // The sort survives the reload, which is why view row 3 is dataset row 1 further down.
        load(ds, sampleLines());
        QCOMPARE(g.focusedRow(), -1);
        QCOMPARE(focused.last().at(0).toInt(), -1);
        QVERIFY(!g.locateFocused(QStringLiteral("SIRANO")));

        // A click on the check box focuses the row (the grid is read-only); a double-click on a
        // row reports the dataset row and the focused column.
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, cellCenter(g, 1, QStringLiteral("Seç")));
        QCOMPARE(g.focusedColumnCaption(), QStringLiteral("Seç"));
        QCOMPARE(ds.value(3, ds.FieldIndex(QStringLiteral("SEC"))).toInt(), 0);
        QTest::mouseDClick(g.view()->viewport(), Qt::LeftButton, {}, cellCenter(g, 3, QStringLiteral("BARKOD")));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.last().at(0).toInt(), 1); // view row 3 is dataset row 1 when sorted
        QCOMPARE(g.focusedColumnCaption(), QStringLiteral("Barkod"));
        // A double-click below the rows reports nothing.
        QTest::mouseDClick(g.view()->viewport(), Qt::LeftButton, {}, QPoint(20, g.view()->viewport()->height() - 3));
        QCOMPARE(activated.size(), 1);
    }

    void focusSkipsColumnsThatTakeNoFocus()
    {
        data::ClientDataSet ds;
        DataGrid g;
        QList<Column> cols = cartColumns();
        // cols[2] is BARKOD because colSEC and SIRANO come first in cartColumns.
        cols[2].focusable = false; // BARKOD
        g.setColumns(cols);
        g.setDataSet(&ds);
        load(ds, sampleLines());
        g.resize(900, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // The click lands on BARKOD, and the focus moves on to the next focusable column.
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, cellCenter(g, 0, QStringLiteral("BARKOD")));
        QCOMPARE(g.focusedRow(), 0);
        QCOMPARE(g.focusedColumnCaption(), QStringLiteral("Stok Açıklama"));

        // A cell too narrow for its text tells it as a tooltip; one that shows it all does not.
        g.setColumnWidth(QStringLiteral("STOKADI"), 30);
        // Sends a tooltip help event straight to the viewport and reads the tooltip state back. An
        // empty result means no tooltip is showing.
        auto tooltipAt = [&](const QString &key) {
            const QPoint at = cellCenter(g, 0, key);
            QHelpEvent help(QEvent::ToolTip, at, g.view()->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(g.view()->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // A cell whose text fits, "2", gives no tooltip; STOKADI at 30 pixels is too narrow for
        // "Fren balatası" and does.
        QCOMPARE(tooltipAt(QStringLiteral("MIKTAR")), QString());
        QCOMPARE(tooltipAt(QStringLiteral("STOKADI")), QStringLiteral("Fren balatası"));
    }

    void incrementalSearch_data()
    {
        QTest::addColumn<QString>("column"); // focused before typing; empty: none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("searchText");
        // Searches match from the start of the text, ignoring case. With no focused column the
        // search uses BARKOD, the first visible searchable column, since colSEC is not searchable
        // and SIRANO is hidden. "yağ" finds "Yağ filtresi" but not "Şanzıman yağı", where it is
        // not at the start.
        QTest::newRow("first searchable column") << "" << "S" << 2 << "S";
        QTest::newRow("more letters") << "" << "FR-1" << 0 << "FR-1";
        QTest::newRow("lower case, Turkish i") << "" << "is" << 3 << "is";
        QTest::newRow("a letter that matches nothing is refused") << "" << "SNX" << 2 << "SN";
        QTest::newRow("nothing matches") << "" << "Q" << -1 << "";
        QTest::newRow("focused column") << "STOKADI" << "yağ" << 1 << "yağ";
        QTest::newRow("not searchable column falls back") << "colSEC" << "YG" << 1 << "YG";
        QTest::newRow("backspace") << "" << "SN\b" << 2 << "S";
    }
    void incrementalSearch()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(int, row);
        QFETCH(QString, searchText);
        data::ClientDataSet ds;
        DataGrid g;
        g.setColumns(cartColumns());
        g.setDataSet(&ds);
        load(ds, sampleLines());
        if (!column.isEmpty()) {
            // NoUpdate sets the current column without selecting anything, which is enough to pick
            // the column the search uses.
            g.view()->selectionModel()->setCurrentIndex(g.model()->index(0, g.columnIndex(column)),
                                                        QItemSelectionModel::NoUpdate);
        }
        for (QChar ch : typed) {
            // '\b' in the typed string stands for Backspace. Other characters are sent as text
            // with Key_unknown, so only their text counts.
            if (ch == QLatin1Char('\b'))
                QTest::keyClick(g.view(), Qt::Key_Backspace);
            else
                QTest::sendKeyEvent(QTest::Click, g.view(), Qt::Key_unknown, QString(ch), {});
        }
        if (row >= 0 || !column.isEmpty())
            QCOMPARE(g.focusedRow(), row);
        else
            QCOMPARE(g.focusedRow(), -1);
        QCOMPARE(g.searchText(), searchText);
        // Moving with the keys ends the search.
        QTest::keyClick(g.view(), Qt::Key_Down);
        QCOMPARE(g.searchText(), QString());
    }

    void headerFilterAndColumnMenu()
    {
        data::ClientDataSet ds;
        DataGrid g;
        QList<Column> cols = cartColumns();
        // BARKOD cannot be filtered, so no popup can be opened for it.
        cols[2].filterable = false; // BARKOD
        g.setColumns(cols);
        g.setDataSet(&ds);
        load(ds, sampleLines());
        // SATICIADI starts hidden and needs a visible header column to have a filter.
        g.setColumnVisible(QStringLiteral("SATICIADI"), true);
        g.resize(1000, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));

        QVERIFY(!g.showFilterPopup(QStringLiteral("BARKOD")));
        // Alt+Down opens the focused column's filter, as the header's button does.
        g.view()->selectionModel()->setCurrentIndex(g.model()->index(0, g.columnIndex(QStringLiteral("SATICIADI"))),
                                                    QItemSelectionModel::NoUpdate);
        QTest::keyClick(g.view(), Qt::Key_Down, Qt::AltModifier);
        auto *popup = g.findChild<FilterPopup *>();
        QVERIFY(popup);
        QListWidget *list = popup->list();
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        // "(Tümü)" controls every item and "(Boş)" stands for the null seller of row 3. The
        // sellers follow once each.
        QCOMPARE(texts, (QStringList{"(Tümü)", "(Boş)", "AHMET", "MEHMET"}));
        // Unchecking the all item clears every item; checking two of the others leaves it partly
        // checked. The applied filter keeps AHMET's rows 0 and 2 and the blank row 3, and the
        // blank shows in filter() as an empty string.
        list->item(0)->setCheckState(Qt::Unchecked); // none
        list->item(2)->setCheckState(Qt::Checked);
        list->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(list->item(0)->checkState(), Qt::PartiallyChecked);
        popup->apply();
        QCOMPARE(shownRows(g), (QList<int>{0, 2, 3}));
        QCOMPARE(g.filter(QStringLiteral("SATICIADI")), (QStringList{"", "AHMET"}));
        QVERIFY(g.model()->isColumnFiltered(g.columnIndex(QStringLiteral("SATICIADI"))));

        // The header's menu: the column chooser offers only the customisable columns.
        std::unique_ptr<QMenu> menu(g.createHeaderMenu());
        QStringList offered;
        QAction *clearFilter = nullptr;
        QAction *amount = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->isCheckable())
                offered << a->text();
            if (a->text() == QLatin1String("Filtreyi Temizle"))
                clearFilter = a;
            if (a->text() == QLatin1String("Miktar"))
                amount = a;
        }
        // Checkable actions are the chooser columns, and colSEC and SIRANO are out of the chooser.
        // SATICIADI is offered whether it is hidden or shown.
        QCOMPARE(offered, (QStringList{"Barkod", "Stok Açıklama", "Miktar", "Net Tutar", "Durum", "Satıcı"}));
        QVERIFY(amount && amount->isChecked());
        amount->trigger();
        QVERIFY(!g.isColumnVisible(QStringLiteral("MIKTAR")));
        QVERIFY(clearFilter && clearFilter->isEnabled());
        clearFilter->trigger();
        QVERIFY(!g.isFiltered());
        QCOMPARE(g.model()->rowCount(), 4);

        // SIRANO has no caption, so its action is labelled with the field name.
        g.setColumnInChooser(QStringLiteral("SIRANO"), true);
        menu.reset(g.createHeaderMenu());
        QVERIFY(std::any_of(menu->actions().cbegin(), menu->actions().cend(),
                            [](QAction *a) { return a->text() == QLatin1String("SIRANO"); }));
    }

    void headerClickSorts()
    {
        data::ClientDataSet ds;
        DataGrid g;
        g.setColumns(cartColumns());
        g.setDataSet(&ds);
        load(ds, sampleLines());
        g.resize(1000, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QHeaderView *header = g.view()->horizontalHeader();
        const int c = g.columnIndex(QStringLiteral("MIKTAR"));
        // Ten pixels into the MIKTAR section, halfway down the header, in header viewport
        // coordinates.
        const QPoint at(header->sectionViewportPosition(c) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        // MIKTAR 2, 1, 4, 3: the first click sorts ascending, giving rows 1, 0, 3, 2, and the
        // second click reverses that.
        QCOMPARE(shownRows(g), (QList<int>{1, 0, 3, 2}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(shownRows(g), (QList<int>{2, 3, 0, 1}));

        ViewOptions noSorting;
        noSorting.sorting = false;
        g.setOptions(noSorting);
        // With sorting switched off, clearSorting brings back dataset order and the header click
        // changes nothing.
        g.clearSorting();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(shownRows(g), (QList<int>{0, 1, 2, 3}));
    }

    void groupsCollapseAndExpand()
    {
        data::ClientDataSet ds;
        DataGrid g;
        g.setColumns(cartColumns());
        g.setDataSet(&ds);
        load(ds, sampleLines());
        // A summary without a kind sums NETTUTAR; the BARKOD summary counts.
        g.setGroupSummaries({{.column = QStringLiteral("NETTUTAR")},
                             {.column = QStringLiteral("BARKOD"), .kind = SummaryKind::Count}});
        g.setGroupBy(QStringLiteral("SATICIADI"));
        g.resize(900, 400);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Grouping by seller gives three groups: AHMET, MEHMET and the blank seller. Collapsed,
        // each shows a header and a footer, so there are 6 rows. Group 1 is AHMET, whose footer is
        // 1234.5 + 10 = 1244.5.
        g.collapseAll();
        QCOMPARE(g.model()->rowCount(), 6);
        QCOMPARE(g.groupFooterText(1, QStringLiteral("NETTUTAR")), QStringLiteral("1.244,50"));

        // The + box of a group row opens it; the keys close it again.
        QTableView *v = g.view();
        // View row 2 is the header of group 1, after group 0's header and footer. x = 10 is where
        // the click opens it.
        const QRect groupRow = v->visualRect(g.model()->index(2, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, QPoint(10, groupRow.center().y()));
        QVERIFY(g.isGroupExpanded(1));
        // AHMET's two rows are added to the six collapsed rows, and the focus stays on the group
        // header.
        QCOMPARE(g.model()->rowCount(), 8);
        QCOMPARE(g.model()->rowKind(v->currentIndex().row()), GridModel::RowKind::GroupHeader);
        QTest::keyClick(v, Qt::Key_Minus);
        QVERIFY(!g.isGroupExpanded(1));
        g.expandAll();
        // Six header and footer rows plus the four data rows.
        QCOMPARE(g.model()->rowCount(), 10);
        resimKaydet(&g, QStringLiteral("kolvex-grid-groups"));
        g.setGroupBy(QString());
        QCOMPARE(g.model()->rowCount(), 4);
    }

    void datasetLifecycle()
    {
        auto ds = std::make_unique<data::ClientDataSet>();
        DataGrid g;
        g.setColumns(cartColumns());
        g.setFooterSummaries({{.column = QStringLiteral("MIKTAR")}});
        g.setDataSet(ds.get());
        load(*ds, sampleLines());
        // The spies are created after the first load, so they count only what follows.
        QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(g.model(), &QAbstractItemModel::rowsInserted);

        // Filled while detached and in update mode, as a background load does.
        g.setDataSet(nullptr);
        g.beginUpdate();
        QVERIFY(!g.view()->updatesEnabled());
        QCOMPARE(g.model()->rowCount(), 0);
        load(*ds, sampleLines() + sampleLines());
        g.setDataSet(ds.get());
        g.endUpdate();
        QVERIFY(g.view()->updatesEnabled());
        QCOMPARE(g.model()->rowCount(), 8);
        // Twice the sample MIKTAR total of 10.
        QCOMPARE(g.footerText(QStringLiteral("MIKTAR")), QStringLiteral("20"));

        // Rows added with the controls disabled reach the grid as one reset.
        resets.clear();
        // Fifty appends with MIKTAR 1 while controls are off arrive as one reset and no row
        // inserts: 8 + 50 rows, and 20 + 50 as the MIKTAR total.
        ds->DisableControls();
        for (int i = 0; i < 50; ++i) {
            ds->Append();
            ds->FieldByName(QStringLiteral("MIKTAR")).SetAsFloat(1);
            ds->Post();
        }
        ds->EnableControls();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserts.size(), 0);
        QCOMPARE(g.model()->rowCount(), 58);
        QCOMPARE(g.footerText(QStringLiteral("MIKTAR")), QStringLiteral("70"));

        ds->EmptyDataSet();
        QCOMPARE(g.model()->rowCount(), 0);
        QCOMPARE(g.footerText(QStringLiteral("MIKTAR")), QStringLiteral("0"));
        // The grid must drop its dataset pointer when the dataset is destroyed, and painting
        // afterwards must not touch the dataset.
        ds.reset(); // destroyed while bound
        QCOMPARE(g.dataSet(), nullptr);
        QCOMPARE(g.model()->rowCount(), 0);
        g.grab(); // still paints
    }

    void exportReadBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The recorder keeps each save request, and saveAnswers supplies the chosen path. With no
        // answer the export is cancelled, and the request's third entry is the file filter.
        services::Recorder recorder;
        data::ClientDataSet ds;
        DataGrid g;
        g.setColumns(cartColumns());
        ViewOptions opts;
        opts.footer = true;
        g.setOptions(opts);
        g.setFooterSummaries({{.column = QStringLiteral("BARKOD"), .kind = SummaryKind::Count},
                              {.column = QStringLiteral("NETTUTAR")}});
        g.setGroupSummaries({{.column = QStringLiteral("NETTUTAR")}});
        g.setDataSet(&ds);
        load(ds, sampleLines());

        // Cancelled dialog: nothing written.
        ExportResult result = g.exportToExcel();
        QCOMPARE(result.status, ExportResult::Cancelled);
        QCOMPARE(recorder.saveRequests().size(), 1);
        QCOMPARE(recorder.saveRequests().first().at(2), QStringLiteral("Excel|*.xls*"));

        // A ".xls" answer is written as ".xlsx", and no ".xls" file is created.
        recorder.saveAnswers = {dir.filePath(QStringLiteral("sepet.xls"))};
        result = g.exportToExcel();
        QCOMPARE(result.status, ExportResult::Written);
        QCOMPARE(result.path, dir.filePath(QStringLiteral("sepet.xlsx")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("sepet.xls"))));
        QString error;
        QList<QStringList> rows = readSheet(result.path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The header row, four data rows and the footer. Hidden SIRANO and SATICIADI are not
        // exported.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0], (QStringList{"Seç", "Barkod", "Stok Açıklama", "Miktar", "Net Tutar", "Durum"}));
        // State pictures export their caption, so DURUM 1 becomes "Var". DURUM 5 has no entry and
        // exports its value, "5".
        QCOMPARE(rows[1], (QStringList{"1", "FR-100", "Fren balatası", "2", "1.234,50", "Var"}));
        QCOMPARE(rows[4], (QStringList{"0", "İS-400", "İşık ampulü", "3", "0,25", "5"}));
        // Footer: a count of 4 under Barkod and the NETTUTAR sum. The row has five cells because
        // readSheet adds no trailing empty cells.
        QCOMPARE(rows[5], (QStringList{"", "4", "", "", "1.344,65"}));

        // Filtered, sorted and grouped with every group collapsed: the filtered rows, expanded,
        // with the group rows and group footers; the hidden grouping column stays out.
        g.setFilter(QStringLiteral("DURUM"), {QStringLiteral("Var"), QStringLiteral("Yolda"), QStringLiteral("Yok")});
        g.sortBy(QStringLiteral("MIKTAR"), Qt::DescendingOrder);
        g.setGroupBy(QStringLiteral("SATICIADI"));
        g.collapseAll();
        result = g.saveXlsx(dir.filePath(QStringLiteral("gruplu.xlsx")));
        QCOMPARE(result.status, ExportResult::Written);
        rows = readSheet(result.path);
        QCOMPARE(rows.size(), 9);
        QCOMPARE(rows[1].value(0), QStringLiteral("Satıcı: AHMET"));
        QCOMPARE(rows[2].value(1), QStringLiteral("SN-300"));
        QCOMPARE(rows[3].value(1), QStringLiteral("FR-100"));
        QCOMPARE(rows[4].value(4), QStringLiteral("1.244,50"));
        QCOMPARE(rows[5].value(0), QStringLiteral("Satıcı: MEHMET"));
        QCOMPARE(rows[8].value(1), QStringLiteral("3")); // grid footer: the filtered rows

        // A file that cannot be written is a failure, and no partial file is left.
        result = g.saveXlsx(dir.filePath(QStringLiteral("yok/sepet.xlsx")));
        QCOMPARE(result.status, ExportResult::Failed);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("yok/sepet.xlsx.part"))));
    }

    // Every display kind in the program's colours, saved for a person to look at.
    void screenshotOfEveryKind()
    {
        data::ClientDataSet ds;
        // Assigning FieldDefs and calling CreateDataSet builds an empty dataset with this schema,
        // unlike load, which replaces fields as it fills.
        ds.FieldDefs() = {
            {QStringLiteral("DURUM"), data::FieldType::Int32, 0, false},
            {QStringLiteral("SEC"), data::FieldType::Int32, 0, false},
            {QStringLiteral("ADI"), data::FieldType::WideString, 80, false},
            {QStringLiteral("FIYAT"), data::FieldType::Double, 0, false},
            {QStringLiteral("INDIRIMYAZI"), data::FieldType::WideString, 20, false},
            {QStringLiteral("NOTU"), data::FieldType::WideMemo, 0, false},
            {QStringLiteral("RESIM"), data::FieldType::Blob, 0, false},
        };
        ds.CreateDataSet();
        const QByteArray banner = pngBytes(QSize(160, 60));
        const QList<std::tuple<int, int, QString, double, QString, QString>> rows{
            {1, 1, QStringLiteral("Fren balatası ön takım, seramik"), 1234.5, QStringLiteral("%10+5"),
             QStringLiteral("Acil\nKargo ile")},
            {0, 0, QStringLiteral("Yağ filtresi"), 99.9, QStringLiteral("%0"), QString()},
            {3, 1, QStringLiteral("Şanzıman yağı 75W-90 sentetik, dört litrelik bidon"), 0.25,
             QStringLiteral("%25"), QStringLiteral("Satıcı notu: depoda")},
            {5, 0, QStringLiteral("İşık ampulü H7"), 15000, QStringLiteral("%5"), QString()},
        };
        // NOTU is set only when there is text, so the other rows keep a null note. Only rows with
        // sec set get the banner picture.
        for (const auto &[durum, sec, adi, fiyat, ind, notu] : rows) {
            ds.Append();
            ds.FieldByName(QStringLiteral("DURUM")).SetAsInteger(durum);
            ds.FieldByName(QStringLiteral("SEC")).SetAsInteger(sec);
            ds.FieldByName(QStringLiteral("ADI")).SetAsString(adi);
            ds.FieldByName(QStringLiteral("FIYAT")).SetAsFloat(fiyat);
            ds.FieldByName(QStringLiteral("INDIRIMYAZI")).SetAsString(ind);
            if (!notu.isEmpty())
                ds.FieldByName(QStringLiteral("NOTU")).SetAsString(notu);
            if (sec)
                ds.FieldByName(QStringLiteral("RESIM")).SetAsBytes(banner);
            ds.Post();
        }
        ds.FieldByName(QStringLiteral("FIYAT")).SetDisplayFormat(QStringLiteral("#,###,##0.00"));

        // Draws two lines right-aligned, both from FIYAT's display text. The second lambda passed
        // to custom gives the text the model reports for this cell.
        const CellPainter priceInfo = [](QPainter &p, const CellContext &cell) {
            p.fillRect(cell.rect, cell.background);
            const QString text = QStringLiteral("Liste Fiyatı: %1\r\nNetFiyat: %2")
                                     .arg(cell.displayText(QStringLiteral("FIYAT")))
                                     .arg(cell.displayText(QStringLiteral("FIYAT")));
            p.setPen(cell.textColor);
            p.drawText(cell.rect.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        };
        QString themeError;
        // applyTheme reports failure through its return value and puts the reason in themeError.
        QVERIFY2(widgets::applyTheme(*qApp, &themeError), qPrintable(themeError));
        const widgets::ImageList stateImages = widgets::stateImages();
        const widgets::ImageList flagImages = widgets::flagImages();
        DataGrid g;
        g.setColumns({
            {.field = QStringLiteral("DURUM"), .caption = QStringLiteral("Durum"), .width = 60,
             .kind = statePicture(stateImages, {{0, widgets::stateImageIndex(0), QStringLiteral("Yok")},
                                                {1, widgets::stateImageIndex(1), QStringLiteral("Var")},
                                                {3, widgets::stateImageIndex(3), QStringLiteral("Yolda")},
                                                {5, widgets::stateImageIndex(5), QStringLiteral("Tedarik Sürecinde")}})},
            {.field = QStringLiteral("SEC"), .caption = QStringLiteral("Seç"), .width = 50, .kind = checkBox()},
            {.name = QStringLiteral("Kampanyali"), .field = QStringLiteral("SEC"), .caption = QStringLiteral("Kampanyalı"),
             .width = 80, .kind = statePicture(flagImages, {{0, 0}, {1, 1}})},
            {.field = QStringLiteral("ADI"), .caption = QStringLiteral("Açıklama"), .width = 200, .kind = wrappedText()},
            {.field = QStringLiteral("FIYAT"), .caption = QStringLiteral("Net Fiyatı"), .width = 110, .kind = number()},
            {.field = QStringLiteral("INDIRIMYAZI"), .caption = QStringLiteral("İndirim Oran"), .width = 90,
             .kind = label()},
            {.field = QStringLiteral("NOTU"), .caption = QStringLiteral("Verenin Notu"), .width = 130, .kind = memo()},
            {.field = QStringLiteral("RESIM"), .caption = QStringLiteral("Resim"), .width = 120, .kind = picture()},
            {.name = QStringLiteral("FiyatBilgisi"), .caption = QStringLiteral("Fiyat Bilgisi"), .width = 190,
             .kind = custom(priceInfo, [](const CellContext &c) { return c.displayText(QStringLiteral("FIYAT")); })},
        });
        ViewOptions opts;
        opts.headerHeight = 40;
        opts.rowHeight = 60;
        opts.indicatorWidth = 5;
        opts.footer = true;
        g.setOptions(opts);
        Styles styles;
        styles.font = widgets::programFontPx(13);
        g.setStyles(styles);
        g.setFooterSummaries({{.column = QStringLiteral("ADI"), .kind = SummaryKind::Count},
                              {.column = QStringLiteral("FIYAT")}});
        g.setDataSet(&ds);
        // Ascending FIYAT puts the rows in the order 0.25, 99.9, 1234.5, 15000, that is dataset
        // rows 2, 1, 0, 3. The filter names all four state captions, so every row stays.
        g.sortBy(QStringLiteral("FIYAT"));
        g.setFilter(QStringLiteral("DURUM"), {QStringLiteral("Var"), QStringLiteral("Yok"), QStringLiteral("Yolda"),
                                              QStringLiteral("Tedarik Sürecinde")});
        g.resize(1040, 380);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Screen readers get a text for drawn cells too.
        QCOMPARE(g.model()->data(g.model()->index(2, 0)).toString(), QStringLiteral("Var"));
        QCOMPARE(g.model()->data(g.model()->index(0, 8)).toString(), QStringLiteral("0,25"));

        g.view()->selectionModel()->setCurrentIndex(g.model()->index(0, g.columnIndex(QStringLiteral("ADI"))),
                                                    QItemSelectionModel::NoUpdate);
        // The search runs on the focused ADI column, space included. It finds "Yağ filtresi", view
        // row 1 and also dataset row 1.
        QVERIFY(g.search(QStringLiteral("yağ f")));
        QCOMPARE(g.focusedRow(), 1);
        const QImage shot = g.grab().toImage();
        resimKaydet(shot, QStringLiteral("kolvex-grid-kinds"));
        const QHeaderView *header = g.view()->horizontalHeader();
        const QPoint inHeader = header->mapTo(&g, QPoint(header->sectionViewportPosition(2) + 4, 4));
        // The default Styles colours are the expected values, so they are the colours the grid
        // paints with.
        QCOMPARE(shot.pixelColor(inHeader), styles.header);
        // Samples 3 pixels into the ADI cell of a view row, mapped from viewport to grid
        // coordinates to match the grabbed image.
        auto pixelOfRow = [&](int row) {
            const QRect cell = g.view()->visualRect(g.model()->index(row, 3));
            return shot.pixelColor(g.view()->viewport()->mapTo(&g, cell.topLeft() + QPoint(3, 3)));
        };
        // Zero-based parity decides the row colour: row 0 is even and row 3 odd. Row 1 is focused
        // and shows the selection colour.
        QCOMPARE(pixelOfRow(0), styles.evenRow);
        QCOMPARE(pixelOfRow(1), styles.selection);
        QCOMPARE(pixelOfRow(3), styles.oddRow);
        // 0.25 + 99.9 + 1234.5 + 15000 = 16334.65.
        QCOMPARE(g.footerText(QStringLiteral("FIYAT")), QStringLiteral("16.334,65"));
    }

    void pictureRows()
    {
        data::ClientDataSet ds;
        ds.FieldDefs() = {{QStringLiteral("RESIM"), data::FieldType::Blob, 0, false},
                          {QStringLiteral("BASLIK"), data::FieldType::WideString, 100, false},
                          {QStringLiteral("ARAMA"), data::FieldType::WideString, 100, false}};
        ds.CreateDataSet();
        // A 605 × 405 picture, bytes that do not decode, and an empty entry that leaves RESIM
        // null.
        const QList<QByteArray> pictures{pngBytes(QSize(605, 405)), QByteArray("not a picture"), QByteArray()};
        for (const QByteArray &bytes : pictures) {
            ds.Append();
            if (!bytes.isEmpty())
                ds.FieldByName(QStringLiteral("RESIM")).SetAsBytes(bytes);
            ds.FieldByName(QStringLiteral("ARAMA")).SetAsString(QStringLiteral("#KAMPANYA#"));
            ds.Post();
        }
        DataGrid g;
        g.setOptions(ViewOptions::pictureRows());
        g.setColumns({{.field = QStringLiteral("RESIM"), .width = 605, .kind = picture()},
                      {.field = QStringLiteral("BASLIK"), .visible = false, .chooser = false},
                      {.field = QStringLiteral("ARAMA"), .visible = false, .chooser = false}});
        g.setDataSet(&ds);
        g.resize(640, 500);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QTableView *v = g.view();
        QVERIFY(!v->horizontalHeader()->isVisible());
        QVERIFY(!v->verticalHeader()->isVisible());
        // Row 1 holds the undecodable bytes and is still 405 pixels high.
        QCOMPARE(v->rowHeight(1), 405);
        QCOMPARE(v->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
        // Scrolling by 200 pixels leaves row 0 at the top, moved up by 200 pixels.
        v->verticalScrollBar()->setValue(200); // part of a row: smooth scrolling
        QCOMPARE(v->rowAt(0), 0);
        QCOMPARE(v->rowViewportPosition(0), -200);
        const QImage shot = g.grab().toImage(); // undecodable bytes draw nothing and do not fail
        resimKaydet(shot, QStringLiteral("kolvex-grid-pictures"));
        g.setFocusedRow(1);
        // ARAMA is hidden, but focusedText still reads it.
        QCOMPARE(g.focusedText(QStringLiteral("ARAMA")), QStringLiteral("#KAMPANYA#"));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
