#pragma once
// The grid's table model: the declared columns over a dataset's table model, with header
// filters, sorting, grouping (group rows and group footers) and summaries. Without filter,
// sort and groups its rows are the dataset's rows one to one and nothing is copied.

#include "column.h"

#include "platform/dataset/datasetmodel.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QHash>
#include <QSet>

#include <functional>
#include <vector>

namespace grid {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles {
        RawValueRole = data::DataSetModel::RawValueRole, // the field's value
        RowKindRole = Qt::UserRole + 32,                  // RowKind as int
        DataSetRowRole,                                   // dataset row, -1 for group rows
        GroupRole,                                        // group of a group row, -1 otherwise
    };
    enum class RowKind { Data, GroupHeader, GroupFooter };

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    const Column &column(int c) const { return m_columns.at(c); }
    // Column by name, then field, then caption; -1 when none.
    int findColumn(const QString &key) const;
    void setColumnVisible(int c, bool visible);
    void setColumnInChooser(int c, bool offered);

    void setDataSet(data::ClientDataSet *ds);
    data::ClientDataSet *dataSet() const { return m_source->dataSet(); }
    data::DataSetModel *sourceModel() const { return m_source; }
    int fieldColumn(int c) const; // dataset column of a column, -1 when unbound

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    RowKind rowKind(int viewRow) const;
    int dataSetRow(int viewRow) const; // -1 for group rows and rows out of range
    int groupOf(int viewRow) const;    // -1 for data rows
    int viewRowOf(int dataSetRow) const; // -1 when filtered out or in a collapsed group
    int dataRowCount() const;           // dataset rows that pass the filter
    bool resetKeptRows() const { return m_resetKeptRows; } // last reset only re-arranged rows

    // Cell of a dataset row: its text (screen readers, search, filter, export) and its value.
    QString cellText(int dataSetRow, int c) const;
    QVariant cellValue(int dataSetRow, int c) const;
    int pictureIndex(int dataSetRow, int c) const; // state pictures; -1: none
    bool isChecked(int dataSetRow, int c) const;    // check boxes
    CellContext cellContext(int dataSetRow) const;

    // Header filter: a row passes when its text in each filtered column is one of the values.
    // An empty list removes the column's filter.
    void setFilter(int c, const QStringList &values);
    QStringList filter(int c) const;
    void clearFilters();
    bool isFiltered() const { return !m_filters.isEmpty(); }
    bool isColumnFiltered(int c) const { return m_filters.contains(c); }
    // The texts a column has in the rows that pass the other columns' filters, sorted.
    QStringList distinctTexts(int c) const;

    void clearSort();
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Grouping by one column, groups in ascending order of its values.
    void setGroupColumn(int c); // -1: no grouping
    int groupColumn() const { return m_groupColumn; }
    void setGroupSummaries(const QList<Summary> &summaries);
    int groupCount() const { return static_cast<int>(m_groups.size()); }
    QString groupText(int g) const;   // display text of the group's value
    int groupRowCount(int g) const;
    bool isGroupExpanded(int g) const;
    void setGroupExpanded(int g, bool expanded);
    void setAllGroupsExpanded(bool expanded);
    QString groupSummaryText(int g, int c) const;
    QVariant groupSummaryValue(int g, int c) const;

    // Footer summaries over the rows that pass the filter.
    void setSummaries(const QList<Summary> &summaries);
    QString summaryText(int c) const;
    QVariant summaryValue(int c) const; // count as qint64, sum as double; invalid when none

    // Rows as an export writes them: every group expanded.
    void forEachExportRow(const std::function<void(RowKind kind, int index)> &visit) const;

Q_SIGNALS:
    void summariesChanged();

private:
    struct Entry {
        RowKind kind;
        int index; // dataset row or group
    };
    struct Group {
        int first = 0; // into m_order
        int count = 0;
        QString key;
        std::vector<double> sums; // per group summary
    };
    struct Resolved {
        int column = -1;
        SummaryKind kind = SummaryKind::Count;
        int field = -1;
        QString format;
    };

    void sourceAboutToReset();
    void sourceReset();
    void sourceRowsAboutToChange(bool insert, int first, int last);
    void sourceRowsChanged(bool insert);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    void resolveFields();
    bool mapped() const { return m_mapped; }
    void rebuild();
    void rebuildEntries();
    void rearrange(); // rebuild as a reset that keeps the rows
    bool passes(int row, int exceptColumn) const;
    int compareRows(int a, int b, int dsCol) const;
    bool valueMatches(const QVariant &want, int row, int dsCol) const;
    QList<Resolved> resolve(const QList<Summary> &summaries) const;
    QString summaryString(const Resolved &s, qint64 count, double sum) const;
    void computeTotals() const;

    data::DataSetModel *m_source;
    QList<Column> m_columns;
    std::vector<int> m_fieldCols;

    bool m_mapped = false;
    bool m_resetKeptRows = false;
    std::vector<int> m_order; // dataset rows that pass, sorted and grouped
    std::vector<Entry> m_entries;
    std::vector<Group> m_groups;
    QCollator m_collator; // text order while rows are arranged

    QHash<int, QSet<QString>> m_filters;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_groupColumn = -1;
    QList<Summary> m_groupSummaries;
    QList<Resolved> m_resolvedGroupSummaries;
    QHash<QString, bool> m_groupExpanded; // by group key
    bool m_groupsExpandedByDefault = true;

    QList<Summary> m_summaries;
    mutable bool m_totalsDirty = true;
    mutable QHash<int, QPair<qint64, double>> m_totals; // column → count, sum
};

} // namespace grid
