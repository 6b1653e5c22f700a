#pragma once
// The data-bound grid every list of the program uses. A screen declares its columns, sets view
// options and styles, and binds a client dataset; the grid reads the dataset by field name and
// never moves its cursor.

#include "column.h"
#include "options.h"

#include <QHash>
#include <QWidget>

class QMenu;
class QTableView;

namespace data {
class ClientDataSet;
}

namespace grid {

class GridModel;
class GridView;
class FooterBar;

struct ExportResult {
    enum Status { Written, Cancelled, Failed };
    Status status = Cancelled;
    QString path{};  // the file written
    QString error{}; // why it failed
};

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // ---- declaration and binding
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const; // with the current visibility
    int columnCount() const;
    // A column by name, then field, then caption; -1 when there is none.
    int columnIndex(const QString &key) const;
    // The visible columns (model indexes) in the order the user sees them.
    QList<int> visibleColumns() const;
    void setOptions(const ViewOptions &options);
    const ViewOptions &options() const { return m_options; }
    void setStyles(const Styles &styles);
    const Styles &styles() const { return m_styles; }
    // Binds the dataset (nullptr detaches). The grid follows refills, emptying and closing; the
    // dataset must only be changed on the GUI thread while it is bound.
    void setDataSet(data::ClientDataSet *ds);
    data::ClientDataSet *dataSet() const;

    // ---- update mode: no repaint and no layout work until the last endUpdate
    void beginUpdate();
    void endUpdate();
    bool inUpdate() const { return m_updateDepth > 0; }

    // ---- columns
    void setColumnVisible(const QString &key, bool visible);
    bool isColumnVisible(const QString &key) const;
    void setColumnInChooser(const QString &key, bool offered);
    void setColumnWidth(const QString &key, int width);
    int columnWidth(const QString &key) const;

    // ---- sizing
    // Weighted layout over the visible columns and this grid's width; false (widths kept) when
    // the visible weights sum to 0.
    bool applyWeights();
    // Sizes the visible columns to their header and contents.
    void bestFit();
    // Scales the visible columns to fill the width (done on every resize with options().autoWidth).
    void fitToWidth();
    void setRowHeight(int height);

    // ---- focus: the focused row is the grid's own and does not move the dataset's cursor
    int focusedRow() const; // dataset row, -1 when none (or a group row) is focused
    bool setFocusedRow(int dataSetRow); // false when the row is not shown
    QVariant focusedValue(const QString &field) const; // invalid when no row or no such field
    QString focusedText(const QString &field) const;
    // Reads keyField of the focused row and locates that value in the dataset.
    bool locateFocused(const QString &keyField);
    int focusedColumn() const; // column index, -1 when none
    QString focusedColumnCaption() const;
    void setPopupMenu(QMenu *menu); // shown on right-click (not owned)

    // ---- incremental search
    QString searchText() const;
    bool search(const QString &text); // as if typed from an empty search

    // ---- header filter
    void setFilter(const QString &key, const QStringList &values); // empty list clears it
    QStringList filter(const QString &key) const;
    void clearFilter();
    bool isFiltered() const;
    QStringList filterValues(const QString &key) const; // the texts the filter offers
    QWidget *showFilterPopup(const QString &key);        // the popup, or nullptr

    // ---- sorting
    void sortBy(const QString &key, Qt::SortOrder order = Qt::AscendingOrder);
    void clearSorting();

    // ---- footer and groups
    void setFooterSummaries(const QList<Summary> &summaries);
    QString footerText(const QString &key) const;
    QVariant footerValue(const QString &key) const;
    void setGroupBy(const QString &key); // empty: no grouping
    void setGroupSummaries(const QList<Summary> &summaries);
    int groupCount() const;
    QString groupText(int group) const;
    QString groupFooterText(int group, const QString &key) const;
    QVariant groupFooterValue(int group, const QString &key) const;
    bool isGroupExpanded(int group) const;
    void setGroupExpanded(int group, bool expanded);
    void expandAll();
    void collapseAll();

    // ---- export
    // Asks for a file through the save dialog seam (filter "Excel|*.xls*") and writes the grid
    // there as an .xlsx workbook: all rows that pass the filter, groups expanded, the visible
    // columns with their display texts. The written name always ends in .xlsx.
    ExportResult exportToExcel(QWidget *dialogParent = nullptr);
    ExportResult saveXlsx(const QString &path) const;

    // The header's menu: the column chooser and sizing, sorting and filter commands. Owned by
    // the caller.
    QMenu *createHeaderMenu(QWidget *parent = nullptr);

    QTableView *view() const;
    GridModel *model() const { return m_model; }
    QWidget *footer() const;

Q_SIGNALS:
    void doubleClicked(int dataSetRow);
    void popupRequested(int dataSetRow, const QPoint &globalPos);
    void focusedRowChanged(int dataSetRow);
    void resized(); // after every size change of the grid (the weighted layout goes here)

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void applyOptions();
    void applyStyles();
    void syncColumns();
    void showColumn(int c, bool visible);
    void showHeaderMenu(const QPoint &pos);
    void beforeReset();
    void afterReset();
    void headerClicked(int logical);
    QWidget *openFilter(int column);
    void updateFooter();
    int contentWidth(int column) const;

    ViewOptions m_options;
    Styles m_styles;
    GridModel *m_model;
    GridView *m_view;
    FooterBar *m_footer;
    QMenu *m_popup = nullptr;
    int m_updateDepth = 0;
    bool m_fitting = false;
    bool m_applyingStyles = false;
    int m_savedRow = -1;
    int m_savedGroup = -1;
    int m_savedColumn = -1;
    int m_lastFocused = -1;
    QHash<int, int> m_hiddenWidths; // widths of hidden columns, for when they are shown
};

} // namespace grid
