/*
 * Provides the grid widget that screens use: a GridModel that owns the column declarations, the
 * dataset binding, filters, sorting, groups and summaries; a GridView that shows it; and a
 * FooterBar under the columns. The view and footer receive the addresses of m_options and
 * m_styles, so setOptions and setStyles reach them through those members. Focus is reported as a
 * dataset row, so it survives across model resets. beginUpdate/endUpdate brackets nest and
 * suppress painting, and automatic fitting is deferred to the close of the outermost bracket.
 */
#include "datagrid.h"

#include "gridmodel.h"
#include "gridview.h"

#include "platform/dataset/clientdataset.h"
#include "platform/services/services.h"

#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace grid {

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_model(new GridModel(this)), m_view(new GridView(m_model, &m_options, &m_styles, this)),
      m_footer(new FooterBar(m_view, m_model, &m_styles, this))
{
    m_view->setObjectName(QStringLiteral("gridView"));
    m_footer->setObjectName(QStringLiteral("gridFooter"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    // Focus given to the grid goes straight to the view, so keyboard input reaches the table.
    setFocusProxy(m_view);

    // This pair saves the focused dataset row before a model reset and restores it afterwards.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::beforeReset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::afterReset);
    connect(m_model, &GridModel::summariesChanged, this, &DataGrid::updateFooter);
    // currentRowChanged also fires for moves between view rows that map to the same dataset row,
    // or between group rows that all map to -1. Comparing with m_lastFocused emits only real
    // changes of the dataset row.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = focusedRow();
        if (row != m_lastFocused) {
            m_lastFocused = row;
            Q_EMIT focusedRowChanged(row);
        }
    });
    // The view row is translated to a dataset row, so handlers receive whatever dataSetRow returns
    // for group and footer rows rather than a view position.
    connect(m_view, &GridView::rowActivated, this,
            [this](int viewRow) { Q_EMIT doubleClicked(m_model->dataSetRow(viewRow)); });
    // The signal goes out before the menu pops up, so handlers can enable or disable actions for
    // the focused row first.
    connect(m_view, &GridView::popupRequested, this, [this](const QPoint &pos) {
        Q_EMIT popupRequested(focusedRow(), pos);
        if (m_popup)
            m_popup->popup(pos);
    });
    // Inside an update bracket the refit is skipped, because endUpdate refits once at the end.
    connect(m_view, &GridView::viewportResized, this, [this] {
        if (m_options.autoWidth && !inUpdate())
            fitToWidth();
        updateFooter();
    });

    GridHeader *header = m_view->gridHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    connect(header, &GridHeader::filterButtonClicked, this, &DataGrid::openFilter);
    connect(m_view, &GridView::filterRequested, this, &DataGrid::openFilter);
    // The footer draws its summaries under the column sections, so resizing, moving or horizontal
    // scrolling must repaint it.
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::updateFooter);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::updateFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::updateFooter);

    // Styles come first because applyOptions derives the default row height from the view font
    // that applyStyles sets.
    applyStyles();
    applyOptions();
}

DataGrid::~DataGrid() = default;

QTableView *DataGrid::view() const { return m_view; }
QWidget *DataGrid::footer() const { return m_footer; }

// ---- declaration and binding ----------------------------------------------------------------

void DataGrid::setColumns(const QList<Column> &columns)
{
    m_model->setColumns(columns);
    syncColumns();
}

// Every column is first unhidden and sized to its declared width, or the header default for 0.
// showColumn then hides the undeclared-visible ones, saving that width in m_hiddenWidths; hiding
// first would save the size of a hidden section instead.
void DataGrid::syncColumns()
{
    QHeaderView *header = m_view->horizontalHeader();
    m_hiddenWidths.clear();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const Column &col = m_model->column(c);
        m_view->setColumnHidden(c, false);
        header->resizeSection(c, col.width > 0 ? col.width : header->defaultSectionSize());
        showColumn(c, col.visible);
    }
    if (m_options.autoWidth)
        fitToWidth();
    updateFooter();
}

// Returns the declarations with the user's current state. A hidden column reports the width
// remembered when it was hidden, or 0 when none was.
QList<Column> DataGrid::columns() const
{
    QList<Column> out = m_model->columns();
    for (int c = 0; c < out.size(); ++c) {
        out[c].visible = !m_view->isColumnHidden(c);
        out[c].width = m_view->isColumnHidden(c) ? m_hiddenWidths.value(c) : m_view->horizontalHeader()->sectionSize(c);
    }
    return out;
}

int DataGrid::columnCount() const { return m_model->columnCount(); }

int DataGrid::columnIndex(const QString &key) const { return m_model->findColumn(key); }

// Walks sections in visual order and returns logical indices, so the list follows columns the user
// has dragged.
QList<int> DataGrid::visibleColumns() const
{
    QList<int> cols;
    const QHeaderView *header = m_view->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c))
            cols << c;
    }
    return cols;
}

void DataGrid::setOptions(const ViewOptions &options)
{
    m_options = options;
    applyOptions();
}

void DataGrid::setStyles(const Styles &styles)
{
    m_styles = styles;
    applyStyles();
    applyOptions();
}

void DataGrid::applyStyles()
{
    // While this flag is set, changeEvent ignores font changes, so applying fonts cannot call back
    // into applyStyles.
    m_applyingStyles = true;
    // Without a style font the grid follows its own font.
    const QFont content = m_styles.font ? *m_styles.font : font();
    m_view->setFont(m_styles.font ? content : QFont());
    m_footer->setFont(m_styles.font ? content : QFont());
    // Without a header style font, the header uses the content font in bold.
    QFont headerFont = m_styles.headerFont ? *m_styles.headerFont : content;
    if (!m_styles.headerFont)
        headerFont.setBold(true);
    m_view->horizontalHeader()->setFont(headerFont);
    QPalette pal = m_view->palette();
    pal.setColor(QPalette::Base, m_styles.background);
    pal.setColor(QPalette::Window, m_styles.background);
    pal.setColor(QPalette::Text, m_styles.text);
    m_view->setPalette(pal);
    m_view->viewport()->update();
    m_footer->update();
    m_applyingStyles = false;
}

void DataGrid::applyOptions()
{
    m_view->setSelectionBehavior(m_options.rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    QHeaderView *header = m_view->horizontalHeader();
    header->setVisible(m_options.headerVisible);
    // The header height is fixed from its size hint, so it is recomputed here after every font
    // change.
    header->setFixedHeight(header->sizeHint().height());
    // A row height of 0 or less falls back to the font height plus 8, so a 16-pixel font gives
    // 24-pixel rows.
    const int rowHeight = m_options.rowHeight > 0 ? m_options.rowHeight : QFontMetrics(m_view->font()).height() + 8;
    m_view->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The vertical header serves as the row indicator: it is hidden at width 0, and a negative
    // width is clamped to 0.
    m_view->verticalHeader()->setVisible(m_options.indicatorWidth > 0);
    m_view->verticalHeader()->setFixedWidth(qMax(0, m_options.indicatorWidth));
    m_view->setVerticalScrollMode(m_options.smoothScroll ? QAbstractItemView::ScrollPerPixel
                                                         : QAbstractItemView::ScrollPerItem);
    m_footer->setVisible(m_options.footer);
    m_view->setFrameShape(m_options.border ? QFrame::StyledPanel : QFrame::NoFrame);
    if (m_options.autoWidth)
        fitToWidth();
    m_view->viewport()->update();
    header->viewport()->update();
}

// Changes only the row height, without re-running the rest of applyOptions.
void DataGrid::setRowHeight(int height)
{
    m_options.rowHeight = height;
    m_view->verticalHeader()->setDefaultSectionSize(height > 0 ? height : QFontMetrics(m_view->font()).height() + 8);
}

void DataGrid::setDataSet(data::ClientDataSet *ds)
{
    m_model->setDataSet(ds);
}

data::ClientDataSet *DataGrid::dataSet() const { return m_model->dataSet(); }

void DataGrid::beginUpdate()
{
    // Only the outermost call disables painting; inner calls just deepen the count.
    if (m_updateDepth++ == 0) {
        m_view->setUpdatesEnabled(false);
        m_footer->setUpdatesEnabled(false);
    }
}

void DataGrid::endUpdate()
{
    // An unmatched call at depth 0 is ignored, and inner closes only decrement. The outermost
    // close re-enables painting, refits when autoWidth is on and repaints.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    m_view->setUpdatesEnabled(true);
    m_footer->setUpdatesEnabled(true);
    if (m_options.autoWidth)
        fitToWidth();
    m_view->viewport()->update();
    m_footer->update();
}

void DataGrid::beforeReset()
{
    const QModelIndex current = m_view->currentIndex();
    // A current index on a non-data row stores -1 here; its group is saved instead, so a group
    // header can be refocused after the reset.
    m_savedRow = current.isValid() ? m_model->dataSetRow(current.row()) : -1;
    m_savedGroup = current.isValid() && m_savedRow < 0 ? m_model->groupOf(current.row()) : -1;
    m_savedColumn = current.isValid() ? current.column() : -1;
}

void DataGrid::afterReset()
{
    // Focus is restored only when the model says the reset kept its rows. A saved data row is
    // looked up directly; otherwise the first group header with the saved group number is used.
    if (m_model->resetKeptRows() && (m_savedRow >= 0 || m_savedGroup >= 0)) {
        int row = m_savedRow >= 0 ? m_model->viewRowOf(m_savedRow) : -1;
        if (m_savedRow < 0)
            for (int r = 0; r < m_model->rowCount() && row < 0; ++r)
                if (m_model->rowKind(r) == GridModel::RowKind::GroupHeader && m_model->groupOf(r) == m_savedGroup)
                    row = r;
        if (row >= 0) {
            const QModelIndex idx = m_model->index(row, qMax(0, m_savedColumn));
            m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect
                                                               | QItemSelectionModel::Rows);
        }
    }
    // Runs whether or not focus was restored, so a reset that loses focus still reports -1.
    const int row = focusedRow();
    if (row != m_lastFocused) {
        m_lastFocused = row;
        Q_EMIT focusedRowChanged(row);
    }
    updateFooter();
}

void DataGrid::updateFooter()
{
    // A hidden footer is not repainted; applyOptions makes it visible again, and it paints then.
    if (m_footer->isVisible())
        m_footer->update();
}

void DataGrid::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Q_EMIT resized();
}

void DataGrid::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    // A font inherited from the parent reaches the grid here and is applied again through styles
    // and options. The flag skips font changes that arrive while applyStyles is running.
    if (e->type() == QEvent::FontChange && !m_applyingStyles) {
        applyStyles();
        applyOptions();
    }
}

// ---- columns --------------------------------------------------------------------------------

void DataGrid::setColumnVisible(const QString &key, bool visible)
{
    // Unknown keys are ignored.
    const int c = columnIndex(key);
    if (c < 0)
        return;
    showColumn(c, visible);
    if (m_options.autoWidth && !inUpdate())
        fitToWidth();
    updateFooter();
}

void DataGrid::showColumn(int c, bool visible)
{
    // The model's visibility flag is always updated; the view is left alone when it already
    // matches, so a remembered width is not overwritten.
    m_model->setColumnVisible(c, visible);
    if (m_view->isColumnHidden(c) == !visible)
        return;
    // The width is saved before hiding because QHeaderView reports 0 for hidden sections; take()
    // removes it again when the column is shown.
    if (!visible)
        m_hiddenWidths.insert(c, m_view->horizontalHeader()->sectionSize(c));
    m_view->setColumnHidden(c, !visible);
    if (visible)
        m_view->horizontalHeader()->resizeSection(c, m_hiddenWidths.take(c));
}

bool DataGrid::isColumnVisible(const QString &key) const
{
    const int c = columnIndex(key);
    return c >= 0 && !m_view->isColumnHidden(c);
}

void DataGrid::setColumnInChooser(const QString &key, bool offered)
{
    m_model->setColumnInChooser(columnIndex(key), offered);
}

// A hidden column's width is remembered and applied when it is shown again. Negative widths become
// 0.
void DataGrid::setColumnWidth(const QString &key, int width)
{
    const int c = columnIndex(key);
    if (c < 0)
        return;
    if (m_view->isColumnHidden(c))
        m_hiddenWidths.insert(c, qMax(0, width));
    else
        m_view->horizontalHeader()->resizeSection(c, qMax(0, width));
}

// Returns -1 for an unknown key, and the remembered width for a hidden column.
int DataGrid::columnWidth(const QString &key) const
{
    const int c = columnIndex(key);
    if (c < 0)
        return -1;
    return m_view->isColumnHidden(c) ? m_hiddenWidths.value(c) : m_view->horizontalHeader()->sectionSize(c);
}

// ---- sizing ---------------------------------------------------------------------------------

bool DataGrid::applyWeights()
{
    // Weights are gathered in logical order from visible columns only, and sized against the
    // widget's width, not the viewport's. False means the weights sum to 0 or less and the widths
    // stay as they are.
    QList<int> cols;
    QList<int> weights;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        cols << c;
        weights << m_model->column(c).weight;
    }
    const auto widths = weightedWidths(width(), weights);
    if (!widths)
        return false;
    // If this is the outermost bracket and autoWidth is on, endUpdate then scales the weighted
    // widths to the viewport.
    beginUpdate();
    for (int i = 0; i < cols.size(); ++i)
        m_view->horizontalHeader()->resizeSection(cols[i], widths->at(i));
    endUpdate();
    return true;
}

void DataGrid::fitToWidth()
{
    // Resizing sections emits signals that can lead back here; the flag stops that recursion.
    if (m_fitting)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    const QList<int> cols = visibleColumns();
    qint64 total = 0;
    for (const int c : cols)
        total += header->sectionSize(c);
    const int available = m_view->viewport()->width();
    // No visible columns or no laid-out viewport leaves the widths as they are.
    if (cols.isEmpty() || available <= 0)
        return;
    m_fitting = true;
    int used = 0;
    // Widths scale in proportion: 100 and 200 in a 600-pixel viewport give 200 for the first, and
    // the last takes 600 − 200 = 400, so rounding loss always lands on the last column. When all
    // are 0, each gets an equal share.
    for (int i = 0; i < cols.size(); ++i) {
        int w;
        if (i == cols.size() - 1)
            w = available - used;
        else if (total > 0)
            w = static_cast<int>(header->sectionSize(cols[i]) * qint64(available) / total);
        else
            w = available / static_cast<int>(cols.size());
        w = qMax(0, w);
        header->resizeSection(cols[i], w);
        used += w;
    }
    m_fitting = false;
}

int DataGrid::contentWidth(int c) const
{
    const Column &col = m_model->column(c);
    const QFontMetrics fm(m_view->font());
    const int pad = 12;
    // Check boxes need 16 pixels plus padding. Pictures, and custom columns without a text
    // callback, keep their current width because they have no text to measure. A state-picture
    // column takes its widest picture, including the default one.
    switch (col.kind.display) {
    case Display::CheckBox:
        return 16 + pad;
    case Display::Picture:
        return m_view->horizontalHeader()->sectionSize(c);
    case Display::StatePicture: {
        int w = 0;
        if (col.kind.images) {
            for (const ValuePicture &p : col.kind.pictures)
                w = qMax(w, col.kind.images(p.picture).deviceIndependentSize().toSize().width());
            if (col.kind.defaultPicture >= 0)
                w = qMax(w, col.kind.images(col.kind.defaultPicture).deviceIndependentSize().toSize().width());
        }
        return w + pad;
    }
    case Display::Custom:
        if (!col.kind.text)
            return m_view->horizontalHeader()->sectionSize(c);
        break;
    default:
        break;
    }
    // The rows at the top and the rows on screen; enough for a fit without reading every row.
    constexpr int kSample = 2000;
    const int rows = m_model->rowCount();
    // Rows on screen (none before the grid is laid out).
    const int first = m_view->rowAt(0);
    // rowAt gives -1 below the last row, so a viewport taller than its rows measures up to the
    // final row.
    int last = first < 0 ? -1 : m_view->rowAt(m_view->viewport()->height() - 1);
    if (first >= 0 && last < 0)
        last = rows - 1;
    int widest = 0;
    auto measure = [&](const QString &text) {
        // Multi-line text is measured line by line, with each line trimmed.
        for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
            widest = qMax(widest, fm.horizontalAdvance(line.toString().trimmed()));
    };
    auto visit = [&](int r) {
        const int ds = m_model->dataSetRow(r);
        if (ds >= 0)
            measure(m_model->cellText(ds, c));
        else if (m_model->rowKind(r) == GridModel::RowKind::GroupFooter)
            measure(m_model->groupSummaryText(m_model->groupOf(r), c));
    };
    for (int r = 0; r < qMin(rows, kSample); ++r)
        visit(r);
    // Starts at max(first, 2000) so rows already measured are not visited again; screen rows 1990
    // to 2030 add only rows 2000 to 2030.
    for (int r = qMax(first, kSample); first >= 0 && r <= last && r < rows; ++r)
        visit(r);
    measure(m_model->summaryText(c));
    // Memo columns are capped at 400 pixels before padding.
    if (col.kind.display == Display::Memo)
        widest = qMin(widest, 400);
    return widest + pad;
}

void DataGrid::bestFit()
{
    QHeaderView *header = m_view->horizontalHeader();
    const QFontMetrics hfm(header->font());
    beginUpdate();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        // The header needs its caption plus 12, 18 more for a filter button and 12 for the sort
        // mark; the column gets the larger of that and its content width.
        int headerWidth = hfm.horizontalAdvance(m_model->column(c).headerText()) + 12;
        if (m_view->gridHeader()->hasFilterButton(c))
            headerWidth += 18;
        if (m_model->sortColumn() == c)
            headerWidth += 12;
        header->resizeSection(c, qMax(headerWidth, contentWidth(c)));
    }
    endUpdate();
}

// ---- focus ----------------------------------------------------------------------------------

int DataGrid::focusedRow() const
{
    // Returns -1 when nothing is current or the current row is not a data row.
    const QModelIndex idx = m_view->currentIndex();
    return idx.isValid() ? m_model->dataSetRow(idx.row()) : -1;
}

bool DataGrid::setFocusedRow(int dataSetRow)
{
    QItemSelectionModel *sel = m_view->selectionModel();
    // A negative row clears both focus and selection and counts as success.
    if (dataSetRow < 0) {
        sel->clearCurrentIndex();
        sel->clearSelection();
        return true;
    }
    const int row = m_model->viewRowOf(dataSetRow);
    // False when the dataset row has no view row.
    if (row < 0)
        return false;
    // The current column is kept. Without one, the first visible focusable column in visual order
    // is used, and column 0 when none qualifies.
    int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
    if (column < 0)
        for (int v = 0; v < m_view->horizontalHeader()->count() && column < 0; ++v) {
            const int c = m_view->horizontalHeader()->logicalIndex(v);
            if (!m_view->isColumnHidden(c) && m_model->column(c).focusable)
                column = c;
        }
    const QModelIndex idx = m_model->index(row, qMax(0, column));
    sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(idx);
    return true;
}

QVariant DataGrid::focusedValue(const QString &field) const
{
    const data::ClientDataSet *ds = dataSet();
    const int row = focusedRow();
    // Empty when there is no active dataset, no focused data row or, below, an unknown field.
    if (!ds || !ds->Active() || row < 0)
        return {};
    const int col = ds->FieldIndex(field);
    return col < 0 ? QVariant() : ds->value(row, col);
}

QString DataGrid::focusedText(const QString &field) const
{
    const data::ClientDataSet *ds = dataSet();
    const int row = focusedRow();
    if (!ds || !ds->Active() || row < 0)
        return {};
    const int col = ds->FieldIndex(field);
    return col < 0 ? QString() : ds->textValue(row, col);
}

bool DataGrid::locateFocused(const QString &keyField)
{
    data::ClientDataSet *ds = dataSet();
    const QVariant key = focusedValue(keyField);
    // A null or unknown key field gives an invalid key, so nothing is located.
    if (!ds || !key.isValid())
        return false;
    try {
        return ds->Locate(keyField, key);
    } catch (const data::DataSetError &) {
        return false; // the dataset is being edited
    }
}

int DataGrid::focusedColumn() const
{
    const QModelIndex idx = m_view->currentIndex();
    return idx.isValid() ? idx.column() : -1;
}

QString DataGrid::focusedColumnCaption() const
{
    const int c = focusedColumn();
    return c < 0 ? QString() : m_model->column(c).headerText();
}

void DataGrid::setPopupMenu(QMenu *menu) { m_popup = menu; }

// ---- search ---------------------------------------------------------------------------------

QString DataGrid::searchText() const { return m_view->searchText(); }

bool DataGrid::search(const QString &text)
{
    // The previous search text is cleared first, so the given text starts a new search instead of
    // extending the old one.
    m_view->clearSearch();
    return m_view->search(text);
}

// ---- filter and sorting ---------------------------------------------------------------------

void DataGrid::setFilter(const QString &key, const QStringList &values)
{
    // An unknown key passes -1 to the model. The header is repainted so its filter button shows
    // the new state.
    m_model->setFilter(columnIndex(key), values);
    m_view->horizontalHeader()->viewport()->update();
}

QStringList DataGrid::filter(const QString &key) const { return m_model->filter(columnIndex(key)); }

void DataGrid::clearFilter()
{
    m_model->clearFilters();
    m_view->horizontalHeader()->viewport()->update();
}

bool DataGrid::isFiltered() const { return m_model->isFiltered(); }

QStringList DataGrid::filterValues(const QString &key) const
{
    const int c = columnIndex(key);
    return c < 0 ? QStringList() : m_model->distinctTexts(c);
}

QWidget *DataGrid::showFilterPopup(const QString &key)
{
    return openFilter(columnIndex(key));
}

QWidget *DataGrid::openFilter(int c)
{
    // Only columns that show a filter button get a popup; otherwise nullptr.
    if (c < 0 || !m_view->gridHeader()->hasFilterButton(c))
        return nullptr;
    auto *popup = new FilterPopup(m_model, c, this);
    // The header repaints when the popup is destroyed, so the filter button reflects the filter
    // chosen in it.
    connect(popup, &QObject::destroyed, m_view->horizontalHeader()->viewport(), qOverload<>(&QWidget::update));
    QHeaderView *header = m_view->horizontalHeader();
    // Placed just under the column's section and at least 220 pixels wide.
    const QPoint at = header->mapToGlobal(QPoint(header->sectionViewportPosition(c), header->height()));
    popup->resize(qMax(220, header->sectionSize(c)), 300);
    popup->move(at);
    popup->show();
    popup->setFocus();
    return popup;
}

void DataGrid::sortBy(const QString &key, Qt::SortOrder order)
{
    const int c = columnIndex(key);
    if (c < 0)
        return;
    m_model->sort(c, order);
    m_view->horizontalHeader()->viewport()->update();
}

void DataGrid::clearSorting()
{
    m_model->clearSort();
    m_view->horizontalHeader()->viewport()->update();
}

void DataGrid::headerClicked(int logical)
{
    // Ignored unless sorting is enabled and the column is bound to a field.
    if (!m_options.sorting || m_model->fieldColumn(logical) < 0)
        return;
    // Only an ascending sort on this same column flips to descending; anything else sorts
    // ascending, so three clicks give ascending, descending, ascending.
    const bool ascending = m_model->sortColumn() == logical && m_model->sortOrder() == Qt::AscendingOrder;
    m_model->sort(logical, ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- footer and groups ----------------------------------------------------------------------

void DataGrid::setFooterSummaries(const QList<Summary> &summaries) { m_model->setSummaries(summaries); }

QString DataGrid::footerText(const QString &key) const { return m_model->summaryText(columnIndex(key)); }

QVariant DataGrid::footerValue(const QString &key) const { return m_model->summaryValue(columnIndex(key)); }

// An empty key passes -1 to the model.
void DataGrid::setGroupBy(const QString &key) { m_model->setGroupColumn(key.isEmpty() ? -1 : columnIndex(key)); }

void DataGrid::setGroupSummaries(const QList<Summary> &summaries) { m_model->setGroupSummaries(summaries); }

int DataGrid::groupCount() const { return m_model->groupCount(); }

QString DataGrid::groupText(int group) const { return m_model->groupText(group); }

QString DataGrid::groupFooterText(int group, const QString &key) const
{
    return m_model->groupSummaryText(group, columnIndex(key));
}

QVariant DataGrid::groupFooterValue(int group, const QString &key) const
{
    return m_model->groupSummaryValue(group, columnIndex(key));
}

bool DataGrid::isGroupExpanded(int group) const { return m_model->isGroupExpanded(group); }

void DataGrid::setGroupExpanded(int group, bool expanded) { m_model->setGroupExpanded(group, expanded); }

void DataGrid::expandAll() { m_model->setAllGroupsExpanded(true); }

void DataGrid::collapseAll() { m_model->setAllGroupsExpanded(false); }

// ---- header menu and export -----------------------------------------------------------------

QMenu *DataGrid::createHeaderMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    if (m_options.columnChooser) {
        // The chooser offers only columns whose chooser flag is set. Each toggle shows or hides
        // the column and refits even inside an update bracket.
        for (int c = 0; c < m_model->columnCount(); ++c) {
            const Column &col = m_model->column(c);
            if (!col.chooser)
                continue;
            QAction *a = menu->addAction(col.headerText());
            a->setCheckable(true);
            a->setChecked(!m_view->isColumnHidden(c));
            connect(a, &QAction::toggled, this, [this, c](bool on) {
                showColumn(c, on);
                if (m_options.autoWidth)
                    fitToWidth();
                updateFooter();
            });
        }
        menu->addSeparator();
    }
    // Best fit is always offered. Clear sorting and clear filter appear only when their options
    // are on, and are enabled only while a sort or filter is active.
    connect(menu->addAction(QStringLiteral("En Uygun Genişlik")), &QAction::triggered, this, &DataGrid::bestFit);
    if (m_options.sorting) {
        QAction *a = menu->addAction(QStringLiteral("Sıralamayı Kaldır"));
        a->setEnabled(m_model->sortColumn() >= 0);
        connect(a, &QAction::triggered, this, &DataGrid::clearSorting);
    }
    if (m_options.filterButtons) {
        QAction *a = menu->addAction(QStringLiteral("Filtreyi Temizle"));
        a->setEnabled(m_model->isFiltered());
        connect(a, &QAction::triggered, this, &DataGrid::clearFilter);
    }
    return menu;
}

void DataGrid::showHeaderMenu(const QPoint &pos)
{
    if (!m_options.headerVisible)
        return;
    QMenu *menu = createHeaderMenu(this);
    // Each right-click builds a fresh menu, and WA_DeleteOnClose deletes it when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_view->horizontalHeader()->mapToGlobal(pos));
}

ExportResult DataGrid::exportToExcel(QWidget *dialogParent)
{
    const QString chosen = services::current().saveFileName(
        dialogParent ? dialogParent : this, QString(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QStringLiteral("Excel|*.xls*"));
    // A cancelled dialog yields a default ExportResult. Any chosen name is turned into a .xlsx
    // name before saving.
    if (chosen.isEmpty())
        return {};
    return saveXlsx(xlsxFileName(chosen));
}

} // namespace grid
