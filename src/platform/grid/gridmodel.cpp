/*
 * Presents a client dataset as a flat table of declared columns, reading cells through a
 * DataSetModel it owns and resolving each column's field name to a dataset column index. While a
 * filter, sort or group column is set, rebuild() lays out the view. It first collects the dataset
 * rows that pass the filters into m_order, then sorts and groups them, then expands that order
 * into m_entries, where each entry is a data row, group header or group footer. Without any of
 * these, view rows are dataset rows one to one. Source row and value changes are forwarded as
 * matching inserts, removals or data changes when that mapping is absent, and as a model reset
 * when it is present. Group sums are accumulated during rebuild, while footer totals are computed
 * lazily and cached until m_totalsDirty is set again.
 */
#include "gridmodel.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/displaytext.h"
#include "platform/dataset/formatfloat.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace grid {

namespace {

// Text types are ordered with the locale collator in compareRows; every other comparable type is
// ordered by its real value.
bool comparesAsText(data::FieldType t) { return data::isTextType(t); }
// Binary and Unknown fields compare as equal, so the stable sorts leave such rows in their
// previous order.
bool comparable(data::FieldType t) { return !data::isBinaryType(t) && t != data::FieldType::Unknown; }

} // namespace

// The source model is parented to this model. Its signals are relayed without their parent index
// because the table is flat.
GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent), m_source(new data::DataSetModel(this))
{
    connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, &GridModel::sourceAboutToReset);
    connect(m_source, &QAbstractItemModel::modelReset, this, &GridModel::sourceReset);
    connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsAboutToChange(true, first, last); });
    connect(m_source, &QAbstractItemModel::rowsInserted, this, [this] { sourceRowsChanged(true); });
    connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsAboutToChange(false, first, last); });
    connect(m_source, &QAbstractItemModel::rowsRemoved, this, [this] { sourceRowsChanged(false); });
    connect(m_source, &QAbstractItemModel::dataChanged, this, &GridModel::sourceDataChanged);
}

GridModel::~GridModel() = default;

// Filters, sort and group are keyed by column index, so they are dropped here; the old indexes
// would point at different columns.
void GridModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_filters.clear();
    m_sortColumn = -1;
    m_groupColumn = -1;
    // Field indexes must be resolved before rebuild, which reads them through fieldColumn().
    resolveFields();
    rebuild();
    // Marks this reset as one that kept the dataset's rows, unlike sourceReset, which sets it to
    // false.
    m_resetKeptRows = true;
    endResetModel();
}

// Three separate passes give exact name precedence over a case-insensitive field match, and that
// over the caption; a key "amount" finds a column named "amount" even if an earlier column's field
// is "Amount". An empty key never matches, so columns with empty names or fields are not found by
// accident.
int GridModel::findColumn(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].name == key)
            return c;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].headerText() == key)
            return c;
    return -1;
}

void GridModel::setColumnVisible(int c, bool visible)
{
    if (c >= 0 && c < m_columns.size())
        m_columns[c].visible = visible;
}

void GridModel::setColumnInChooser(int c, bool offered)
{
    if (c >= 0 && c < m_columns.size())
        m_columns[c].chooser = offered;
}

void GridModel::setDataSet(data::ClientDataSet *ds)
{
    m_source->setDataSet(ds);
}

// Out-of-range indexes, including the -1 used for "no sort" and "no group", yield -1, so callers
// treat an unset column and an unbound field alike.
int GridModel::fieldColumn(int c) const
{
    return c >= 0 && static_cast<size_t>(c) < m_fieldCols.size() ? m_fieldCols[static_cast<size_t>(c)] : -1;
}

void GridModel::resolveFields()
{
    m_fieldCols.assign(static_cast<size_t>(m_columns.size()), -1);
    for (int c = 0; c < m_columns.size(); ++c)
        m_fieldCols[static_cast<size_t>(c)] = m_source->fieldColumn(m_columns[c].field);
    // Resolved group summaries hold dataset field indexes, so they must be redone whenever the
    // fields are.
    m_resolvedGroupSummaries = resolve(m_groupSummaries);
    m_totalsDirty = true;
}

// ---- source changes -------------------------------------------------------------------------

void GridModel::sourceAboutToReset()
{
    // Opens the reset that sourceReset closes; the dataset is refilled or closed in between.
    beginResetModel();
}

void GridModel::sourceReset()
{
    // A refilled dataset may have different fields, so names are resolved again before rows are
    // mapped.
    resolveFields();
    rebuild();
    m_resetKeptRows = false;
    endResetModel();
    Q_EMIT summariesChanged();
}

// With a filter, sort or group in place, a new or removed source row can land anywhere in the
// view, so a full reset stands in for the row signals. Unmapped view rows equal source rows, so
// the ranges are forwarded unchanged. The pairing with sourceRowsChanged relies on the mapped
// state being the same at both signals.
void GridModel::sourceRowsAboutToChange(bool insert, int first, int last)
{
    if (mapped())
        beginResetModel();
    else if (insert)
        beginInsertRows({}, first, last);
    else
        beginRemoveRows({}, first, last);
}

void GridModel::sourceRowsChanged(bool insert)
{
    m_totalsDirty = true;
    if (mapped()) {
        rebuild();
        m_resetKeptRows = true;
        endResetModel();
    } else if (insert) {
        endInsertRows();
    } else {
        endRemoveRows();
    }
    Q_EMIT summariesChanged();
}

// Unmapped, the changed source rows are announced across every grid column, since any column may
// show any field.
void GridModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    m_totalsDirty = true;
    if (m_columns.isEmpty())
        return;
    if (!mapped()) {
        Q_EMIT dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
    } else {
        // A changed value may move the row, drop it from the filter or change a group's sums.
        std::vector<int> order = std::move(m_order);
        std::vector<Entry> entries = std::move(m_entries);
        std::vector<Group> groups = std::move(m_groups);
        rebuild();
        // Only the row order and entry count are compared; changed group keys or sums with the
        // same layout are covered by the dataChanged over all rows.
        const bool sameRows = m_order == order && m_entries.size() == entries.size();
        if (sameRows) {
            if (!m_entries.empty())
                Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        } else {
            // The old layout is swapped back so that beginResetModel runs while the model still
            // describes what views currently show; the new layout is swapped in again before
            // endResetModel.
            std::swap(order, m_order);
            std::swap(entries, m_entries);
            std::swap(groups, m_groups);
            beginResetModel();
            std::swap(order, m_order);
            std::swap(entries, m_entries);
            std::swap(groups, m_groups);
            m_resetKeptRows = true;
            endResetModel();
        }
    }
    Q_EMIT summariesChanged();
}

// ---- row mapping ----------------------------------------------------------------------------

void GridModel::rebuild()
{
    // The mapped state is decided here and only here. With no dataset, or an inactive one, a
    // mapped model keeps empty vectors and so shows zero rows.
    m_totalsDirty = true;
    m_order.clear();
    m_entries.clear();
    m_groups.clear();
    m_mapped = !m_filters.isEmpty() || m_sortColumn >= 0 || m_groupColumn >= 0;
    const data::ClientDataSet *ds = dataSet();
    if (!m_mapped || !ds || !ds->Active())
        return;

    // The collator is rebuilt each time so that ordering follows the current locale.
    m_collator = QCollator(QLocale());
    const int n = m_source->rowCount();
    m_order.reserve(static_cast<size_t>(n));
    // Filtering happens first; m_order keeps dataset order until the sort below.
    for (int r = 0; r < n; ++r)
        if (passes(r, -1))
            m_order.push_back(r);

    const int sortCol = fieldColumn(m_sortColumn);
    if (sortCol >= 0) {
        const bool desc = m_sortOrder == Qt::DescendingOrder;
        // Nulls compare lowest, so they come first in ascending order and last in descending
        // order. Equal keys keep dataset order because the sort is stable.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const int c = compareRows(a, b, sortCol);
            return desc ? c > 0 : c < 0;
        });
    }

    const int groupCol = fieldColumn(m_groupColumn);
    if (groupCol >= 0) {
        // This second stable sort groups equal keys while keeping the sort order inside each
        // group; for example, rows sorted by date and grouped by customer stay in date order
        // within each customer.
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](int a, int b) { return compareRows(a, b, groupCol) < 0; });
        for (size_t i = 0; i < m_order.size(); ++i) {
            const int r = m_order[i];
            // Each row is compared with the first row of the current group. Equal keys are
            // contiguous after the sort, so a difference always starts a new group, whose caption
            // is the display text of that first row.
            if (m_groups.empty() || compareRows(m_order[static_cast<size_t>(m_groups.back().first)], r, groupCol) != 0) {
                Group g;
                g.first = static_cast<int>(i);
                g.key = ds->displayText(r, groupCol);
                g.sums.assign(static_cast<size_t>(m_resolvedGroupSummaries.size()), 0.0);
                m_groups.push_back(std::move(g));
            }
            Group &g = m_groups.back();
            ++g.count;
            for (int s = 0; s < m_resolvedGroupSummaries.size(); ++s) {
                const Resolved &res = m_resolvedGroupSummaries[s];
                // Only Sum summaries with a resolved field accumulate; Count uses g.count, and
                // other kinds leave their slot at 0.
                if (res.kind == SummaryKind::Sum && res.field >= 0)
                    g.sums[static_cast<size_t>(s)] += ds->realValue(r, res.field);
            }
        }
    }
    rebuildEntries();
}

// Rebuilds only the view rows from the existing order and groups, which is enough for expanding
// and collapsing. Every group contributes a header and a footer, and its data rows appear only
// while it is expanded.
void GridModel::rebuildEntries()
{
    m_entries.clear();
    if (!m_mapped)
        return;
    // A resolved group column whose filter leaves no rows falls through to the group loop and
    // yields no entries, rather than taking the flat branch.
    if (m_groups.empty() && fieldColumn(m_groupColumn) < 0) {
        m_entries.reserve(m_order.size());
        for (int r : m_order)
            m_entries.push_back({RowKind::Data, r});
        return;
    }
    for (int g = 0; g < groupCount(); ++g) {
        const Group &grp = m_groups[static_cast<size_t>(g)];
        m_entries.push_back({RowKind::GroupHeader, g});
        if (isGroupExpanded(g))
            for (int i = 0; i < grp.count; ++i)
                m_entries.push_back({RowKind::Data, m_order[static_cast<size_t>(grp.first + i)]});
        m_entries.push_back({RowKind::GroupFooter, g});
    }
}

// Any change to the filter, sort or group layout goes through here: a full reset around rebuild,
// then a refresh of the summaries.
void GridModel::rearrange()
{
    beginResetModel();
    rebuild();
    m_resetKeptRows = true;
    endResetModel();
    Q_EMIT summariesChanged();
}

// A row must show one of the allowed display texts in every filtered column. exceptColumn skips
// one column's filter, so distinctTexts can offer the values that the other filters still allow.
bool GridModel::passes(int row, int exceptColumn) const
{
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (it.key() == exceptColumn)
            continue;
        if (!it.value().contains(cellText(row, it.key())))
            return false;
    }
    return true;
}

// Returns -1, 0 or 1. A null sorts before any value, and two nulls are equal.
int GridModel::compareRows(int a, int b, int dsCol) const
{
    const data::ClientDataSet *ds = dataSet();
    const bool na = ds->isNull(a, dsCol);
    const bool nb = ds->isNull(b, dsCol);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const data::FieldType t = ds->Fields(dsCol).DataType();
    if (!comparable(t))
        return 0;
    if (comparesAsText(t))
        return m_collator.compare(ds->textValue(a, dsCol), ds->textValue(b, dsCol));
    const double x = ds->realValue(a, dsCol);
    const double y = ds->realValue(b, dsCol);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// ---- model interface ------------------------------------------------------------------------

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Collapsed group rows are absent from the count when the model is mapped.
    return mapped() ? static_cast<int>(m_entries.size()) : m_source->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

GridModel::RowKind GridModel::rowKind(int viewRow) const
{
    if (mapped() && viewRow >= 0 && static_cast<size_t>(viewRow) < m_entries.size())
        return m_entries[static_cast<size_t>(viewRow)].kind;
    return RowKind::Data;
}

// Group header and footer rows have no dataset row and return -1.
int GridModel::dataSetRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= rowCount())
        return -1;
    if (!mapped())
        return viewRow;
    const Entry &e = m_entries[static_cast<size_t>(viewRow)];
    return e.kind == RowKind::Data ? e.index : -1;
}

int GridModel::groupOf(int viewRow) const
{
    if (!mapped() || viewRow < 0 || static_cast<size_t>(viewRow) >= m_entries.size())
        return -1;
    const Entry &e = m_entries[static_cast<size_t>(viewRow)];
    return e.kind == RowKind::Data ? -1 : e.index;
}

// A linear scan over the entries. It returns -1 for rows that are filtered out or hidden in a
// collapsed group.
int GridModel::viewRowOf(int dataSetRow) const
{
    if (dataSetRow < 0 || dataSetRow >= m_source->rowCount())
        return -1;
    if (!mapped())
        return dataSetRow;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].kind == RowKind::Data && m_entries[i].index == dataSetRow)
            return static_cast<int>(i);
    return -1;
}

// Counts the rows that pass the filter, including those inside collapsed groups; footer Count
// summaries use this number.
int GridModel::dataRowCount() const
{
    return mapped() ? static_cast<int>(m_order.size()) : m_source->rowCount();
}

// The custom roles are answered for every row kind before display is handled per kind.
QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int c = index.column();
    const RowKind kind = rowKind(index.row());
    switch (role) {
    case RowKindRole:
        return static_cast<int>(kind);
    case DataSetRowRole:
        return dataSetRow(index.row());
    case GroupRole:
        return groupOf(index.row());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[c].alignment());
    default:
        break;
    }
    if (kind == RowKind::GroupHeader) {
        // Every column of a header row returns the same group caption.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return groupText(groupOf(index.row()));
        return {};
    }
    if (kind == RowKind::GroupFooter) {
        // Footer cells show the group summary for their own column, or nothing when that column
        // has no summary.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return groupSummaryText(groupOf(index.row()), c);
        if (role == RawValueRole)
            return groupSummaryValue(groupOf(index.row()), c);
        return {};
    }
    const int row = dataSetRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(row, c);
    case RawValueRole:
        return cellValue(row, c);
    case Qt::CheckStateRole:
        // Only CheckBox columns report a check state; for other columns the role is empty.
        if (m_columns[c].kind.display == Display::CheckBox)
            return isChecked(row, c) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_columns[section].headerText();
    case Qt::TextAlignmentRole:
        // Captions are always centred, whatever the alignment of the column's cells.
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are never editable; the grid only displays the dataset.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // A column with no bound field cannot be ordered, so asking to sort by it clears the sort
    // instead.
    if (column < 0 || column >= m_columns.size() || fieldColumn(column) < 0) {
        clearSort();
        return;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    rearrange();
}

void GridModel::clearSort()
{
    // Nothing is reset when the model is already unsorted.
    if (m_sortColumn < 0)
        return;
    m_sortColumn = -1;
    rearrange();
}

// ---- cells ----------------------------------------------------------------------------------

bool GridModel::valueMatches(const QVariant &want, int row, int dsCol) const
{
    // A null cell matches an invalid or null wanted value, and a non-null cell never matches an
    // invalid one. Numeric fields compare as doubles, so a wanted "1" matches a stored 1.0, and a
    // value that does not convert fails. Everything else compares the cell's text to the wanted
    // string.
    const data::ClientDataSet *ds = dataSet();
    if (ds->isNull(row, dsCol))
        return !want.isValid() || want.isNull();
    if (!want.isValid())
        return false;
    const data::FieldType t = ds->Fields(dsCol).DataType();
    if (comparable(t) && !comparesAsText(t)) {
        bool ok = false;
        const double w = want.toDouble(&ok);
        return ok && w == ds->realValue(row, dsCol);
    }
    return ds->textValue(row, dsCol) == want.toString();
}

// The first picture whose value matches wins; otherwise the kind's default applies. The result is
// -1 for an unbound column or a row outside the dataset.
int GridModel::pictureIndex(int dataSetRow, int c) const
{
    const int f = fieldColumn(c);
    const Kind &k = m_columns[c].kind;
    if (f < 0 || dataSetRow < 0 || dataSetRow >= m_source->rowCount())
        return -1;
    for (const ValuePicture &p : k.pictures)
        if (valueMatches(p.value, dataSetRow, f))
            return p.picture;
    return k.defaultPicture;
}

bool GridModel::isChecked(int dataSetRow, int c) const
{
    const int f = fieldColumn(c);
    if (f < 0 || dataSetRow < 0 || dataSetRow >= m_source->rowCount())
        return false;
    return valueMatches(m_columns[c].kind.checkedValue, dataSetRow, f);
}

CellContext GridModel::cellContext(int dataSetRow) const
{
    CellContext ctx;
    ctx.dataSet = dataSet();
    ctx.row = dataSetRow;
    return ctx;
}

// This text is also what filters, filter popups and footer-less displays use. Picture columns
// always give an empty string, so their filter can only offer the empty text.
QString GridModel::cellText(int dataSetRow, int c) const
{
    if (c < 0 || c >= m_columns.size())
        return {};
    const Column &col = m_columns[c];
    const int f = fieldColumn(c);
    switch (col.kind.display) {
    case Display::Custom:
        return col.kind.text ? col.kind.text(cellContext(dataSetRow)) : QString();
    case Display::Picture:
        return {};
    case Display::StatePicture:
        // Uses the first matching picture that carries a description; when none does, the cell
        // falls back to the field's display text.
        if (f >= 0)
            for (const ValuePicture &p : col.kind.pictures)
                if (!p.description.isEmpty() && valueMatches(p.value, dataSetRow, f))
                    return p.description;
        break;
    default:
        break;
    }
    const data::ClientDataSet *ds = dataSet();
    return f < 0 || !ds ? QString() : ds->displayText(dataSetRow, f);
}

QVariant GridModel::cellValue(int dataSetRow, int c) const
{
    const int f = fieldColumn(c);
    const data::ClientDataSet *ds = dataSet();
    return f < 0 || !ds ? QVariant() : ds->value(dataSetRow, f);
}

// ---- filter ---------------------------------------------------------------------------------

void GridModel::setFilter(int c, const QStringList &values)
{
    // An empty list removes the filter, and nothing is rearranged when the column had no filter.
    // Values are kept as a set, so duplicates collapse, and rows must match one of them exactly.
    if (c < 0 || c >= m_columns.size())
        return;
    if (values.isEmpty()) {
        if (!m_filters.remove(c))
            return;
    } else {
        m_filters.insert(c, QSet<QString>(values.cbegin(), values.cend()));
    }
    rearrange();
}

QStringList GridModel::filter(int c) const
{
    const auto it = m_filters.constFind(c);
    if (it == m_filters.cend())
        return {};
    QStringList values(it->cbegin(), it->cend());
    // Returned in plain string order, not the locale order that distinctTexts uses.
    values.sort();
    return values;
}

void GridModel::clearFilters()
{
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    rearrange();
}

// Scans every dataset row rather than m_order, leaving out only this column's own filter. The
// popup therefore still offers values that are currently filtered out by this column.
QStringList GridModel::distinctTexts(int c) const
{
    QSet<QString> seen;
    const int n = m_source->rowCount();
    for (int r = 0; r < n; ++r)
        if (passes(r, c))
            seen.insert(cellText(r, c));
    QStringList texts(seen.cbegin(), seen.cend());
    const QCollator collator{QLocale()};
    std::sort(texts.begin(), texts.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return texts;
}

// ---- groups ---------------------------------------------------------------------------------

void GridModel::setGroupColumn(int c)
{
    // An index past the end means no grouping; setting none when already ungrouped is a no-op.
    // Setting any group column, even the current one, forgets all expansion overrides.
    if (c >= m_columns.size())
        c = -1;
    if (c < 0 && m_groupColumn < 0)
        return;
    m_groupColumn = c < 0 ? -1 : c;
    m_groupExpanded.clear();
    rearrange();
}

void GridModel::setGroupSummaries(const QList<Summary> &summaries)
{
    m_groupSummaries = summaries;
    m_resolvedGroupSummaries = resolve(summaries);
    // Group sums are computed only in rebuild, so a rearrange is needed only while grouped.
    if (m_groupColumn >= 0)
        rearrange();
}

QString GridModel::groupText(int g) const
{
    return g >= 0 && g < groupCount() ? m_groups[static_cast<size_t>(g)].key : QString();
}

int GridModel::groupRowCount(int g) const
{
    return g >= 0 && g < groupCount() ? m_groups[static_cast<size_t>(g)].count : 0;
}

bool GridModel::isGroupExpanded(int g) const
{
    if (g < 0 || g >= groupCount())
        return false;
    // Expansion is keyed by the group's caption, so it survives rebuilds that renumber groups.
    // Groups without an override follow the default.
    return m_groupExpanded.value(m_groups[static_cast<size_t>(g)].key, m_groupsExpandedByDefault);
}

void GridModel::setGroupExpanded(int g, bool expanded)
{
    if (g < 0 || g >= groupCount() || isGroupExpanded(g) == expanded)
        return;
    // The order and groups are unchanged, so only the entries are rebuilt inside the reset.
    m_groupExpanded.insert(m_groups[static_cast<size_t>(g)].key, expanded);
    beginResetModel();
    rebuildEntries();
    m_resetKeptRows = true;
    endResetModel();
}

void GridModel::setAllGroupsExpanded(bool expanded)
{
    // Overrides are cleared so that every group follows the new default, and the default is kept
    // even when there are no groups yet.
    m_groupsExpandedByDefault = expanded;
    m_groupExpanded.clear();
    if (m_groups.empty())
        return;
    beginResetModel();
    rebuildEntries();
    m_resetKeptRows = true;
    endResetModel();
}

QVariant GridModel::groupSummaryValue(int g, int c) const
{
    if (g < 0 || g >= groupCount())
        return {};
    const Group &grp = m_groups[static_cast<size_t>(g)];
    // Only the first summary on column c counts. Count gives the group's row count; any other kind
    // gives its slot in sums, which rebuild fills only for Sum.
    for (int s = 0; s < m_resolvedGroupSummaries.size(); ++s) {
        const Resolved &res = m_resolvedGroupSummaries[s];
        if (res.column != c)
            continue;
        if (res.kind == SummaryKind::Count)
            return qint64(grp.count);
        return grp.sums[static_cast<size_t>(s)];
    }
    return {};
}

QString GridModel::groupSummaryText(int g, int c) const
{
    if (g < 0 || g >= groupCount())
        return {};
    const Group &grp = m_groups[static_cast<size_t>(g)];
    for (int s = 0; s < m_resolvedGroupSummaries.size(); ++s) {
        const Resolved &res = m_resolvedGroupSummaries[s];
        if (res.column == c)
            return summaryString(res, grp.count, grp.sums[static_cast<size_t>(s)]);
    }
    return {};
}

// ---- summaries ------------------------------------------------------------------------------

QList<GridModel::Resolved> GridModel::resolve(const QList<Summary> &summaries) const
{
    // Summaries whose column cannot be found are dropped. An empty field takes the column's own
    // field, so Summary{"Total", ""} sums whatever field the Total column shows.
    QList<Resolved> out;
    for (const Summary &s : summaries) {
        Resolved r;
        r.column = findColumn(s.column);
        if (r.column < 0)
            continue;
        r.kind = s.kind;
        r.field = s.field.isEmpty() ? fieldColumn(r.column) : m_source->fieldColumn(s.field);
        r.format = s.format;
        out << r;
    }
    return out;
}

// Count prints the plain number, and an explicit format wins over the field's display format. An
// unresolved field gets general formatting.
QString GridModel::summaryString(const Resolved &s, qint64 count, double sum) const
{
    if (s.kind == SummaryKind::Count)
        return QString::number(count);
    const data::ClientDataSet *ds = dataSet();
    if (!s.format.isEmpty())
        return data::FormatFloat(s.format, sum);
    if (s.field < 0 || !ds || s.field >= ds->FieldCount())
        return data::formatGeneral(sum, QLocale());
    const data::Field &f = ds->Fields(s.field);
    if (data::isIntegerType(f.DataType()))
        return data::formatDisplay(f.DataType(), QVariant(qint64(sum)), f.DisplayFormat(), QLocale());
    return data::formatDisplay(data::isRealType(f.DataType()) ? f.DataType() : data::FieldType::Double,
                               QVariant(sum), f.DisplayFormat(), QLocale());
}

// Summaries are stored unresolved and resolved on each read, so they follow later column changes
// without being set again.
void GridModel::setSummaries(const QList<Summary> &summaries)
{
    m_summaries = summaries;
    m_totalsDirty = true;
    Q_EMIT summariesChanged();
}

// A lazily refreshed cache used from const readers. Each summary column gets the filtered row
// count and, for Sum, the total over the rows that pass the filter, ignoring collapsed groups.
void GridModel::computeTotals() const
{
    if (!m_totalsDirty)
        return;
    m_totalsDirty = false;
    m_totals.clear();
    const data::ClientDataSet *ds = dataSet();
    const QList<Resolved> resolved = resolve(m_summaries);
    const int rows = dataRowCount();
    for (const Resolved &s : resolved) {
        double sum = 0;
        if (s.kind == SummaryKind::Sum && s.field >= 0 && ds) {
            if (mapped()) {
                for (int r : m_order)
                    sum += ds->realValue(r, s.field);
            } else {
                for (int r = 0; r < rows; ++r)
                    sum += ds->realValue(r, s.field);
            }
        }
        m_totals.insert(s.column, {rows, sum});
    }
}

QVariant GridModel::summaryValue(int c) const
{
    // Only the first summary declared for column c decides between count and sum.
    for (const Resolved &s : resolve(m_summaries)) {
        if (s.column != c)
            continue;
        computeTotals();
        const auto t = m_totals.value(c);
        return s.kind == SummaryKind::Count ? QVariant(t.first) : QVariant(t.second);
    }
    return {};
}

QString GridModel::summaryText(int c) const
{
    for (const Resolved &s : resolve(m_summaries)) {
        if (s.column != c)
            continue;
        computeTotals();
        const auto t = m_totals.value(c);
        return summaryString(s, t.first, t.second);
    }
    return {};
}

// Visits groups in full regardless of collapse, which is how the export writes groups expanded.
// Without a mapping, every dataset row is visited in dataset order.
void GridModel::forEachExportRow(const std::function<void(RowKind, int)> &visit) const
{
    if (!mapped()) {
        const int n = m_source->rowCount();
        for (int r = 0; r < n; ++r)
            visit(RowKind::Data, r);
        return;
    }
    if (fieldColumn(m_groupColumn) < 0) {
        for (int r : m_order)
            visit(RowKind::Data, r);
        return;
    }
    for (int g = 0; g < groupCount(); ++g) {
        const Group &grp = m_groups[static_cast<size_t>(g)];
        visit(RowKind::GroupHeader, g);
        for (int i = 0; i < grp.count; ++i)
            visit(RowKind::Data, m_order[static_cast<size_t>(grp.first + i)]);
        visit(RowKind::GroupFooter, g);
    }
}

} // namespace grid
