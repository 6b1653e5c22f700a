#pragma once
// The widgets inside a DataGrid: the table view with its cell drawing, header, row indicator,
// footer and filter popup. Screens use DataGrid; these are its parts.

#include "gridmodel.h"
#include "options.h"

#include <QFrame>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace grid {

class GridView;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(GridView *view, GridModel *model, const ViewOptions *options, const Styles *styles);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Row colours: selection, or even and odd rows by the view row.
    QColor rowBackground(int viewRow, bool selected) const;
    QColor rowText(bool selected) const;

private:
    void paintContent(QPainter *p, const QStyleOptionViewItem &option, int dsRow, int column, int viewRow,
                      bool selected) const;
    GridView *m_view;
    GridModel *m_model;
    const ViewOptions *m_options;
    const Styles *m_styles;
};

class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(GridModel *model, const ViewOptions *options, const Styles *styles, QWidget *parent);
    QRect filterButtonRect(int logical) const;
    bool hasFilterButton(int logical) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void filterButtonClicked(int logical);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    GridModel *m_model;
    const ViewOptions *m_options;
    const Styles *m_styles;
    bool m_swallowRelease = false;
};

class RowIndicator : public QHeaderView {
    Q_OBJECT
public:
    RowIndicator(const ViewOptions *options, const Styles *styles, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;

private:
    const ViewOptions *m_options;
    const Styles *m_styles;
};

class GridView : public QTableView {
    Q_OBJECT
public:
    GridView(GridModel *model, const ViewOptions *options, const Styles *styles, QWidget *parent);

    GridHeader *gridHeader() const { return m_header; }
    GridDelegate *gridDelegate() const { return m_delegate; }
    const QString &searchText() const { return m_search; }
    // One step of incremental search: focuses the next row (from the focused one) whose text in
    // the search column starts with text; false (and nothing changes) when none does.
    bool search(const QString &text);
    void clearSearch();
    int searchColumn() const;
    void toggleGroup(int viewRow);

Q_SIGNALS:
    void rowActivated(int viewRow); // double-click on a data row
    void popupRequested(const QPoint &globalPos);
    void filterRequested(int column); // Alt+Down: the focused column's header filter
    void viewportResized();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void paintGroupRow(QPainter &p, int row) const;
    QRect expanderRect(int row) const;
    int focusableColumnNear(int column) const;

    GridModel *m_model;
    const ViewOptions *m_options;
    const Styles *m_styles;
    GridHeader *m_header;
    RowIndicator *m_indicator;
    GridDelegate *m_delegate;
    QString m_search;
    bool m_searching = false;
    bool m_adjustingFocus = false;
};

class FooterBar : public QWidget {
    Q_OBJECT
public:
    FooterBar(GridView *view, GridModel *model, const Styles *styles, QWidget *parent);
    QSize sizeHint() const override;
    QRect cellRect(int logical) const; // in this widget

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    GridView *m_view;
    GridModel *m_model;
    const Styles *m_styles;
};

// The header filter: the texts of a column with check boxes, like a spreadsheet filter.
class FilterPopup : public QFrame {
    Q_OBJECT
public:
    FilterPopup(GridModel *model, int column, QWidget *parent);
    QListWidget *list() const { return m_list; }
    // The checked values; empty when all are checked.
    QStringList checkedValues() const;
    void apply();       // "Tamam"
    void clearFilter(); // "Filtreyi Temizle"

    static QString blankText(); // how an empty value is listed

private:
    void itemChanged(QListWidgetItem *item);
    void updateAll();
    GridModel *m_model;
    int m_column;
    QListWidget *m_list;
    QPushButton *m_ok;
    bool m_updating = false;
};

} // namespace grid
