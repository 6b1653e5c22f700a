/*
 * Draws and drives the grid on top of GridModel. GridDelegate paints data cells and group footers,
 * while GridView paints group header rows across the whole width, runs incremental search, expands
 * and collapses groups, and keeps the current cell on a focusable column. GridHeader paints
 * captions with a sort arrow and a filter button, and turns a press on that button into
 * filterButtonClicked. RowIndicator marks the current row, and FooterBar paints the footer
 * summaries lined up with the view's columns. FilterPopup lists a column's distinct texts as check
 * items and writes the checked set back through setFilter, and every part reads the row layout
 * only through rowKind, dataSetRow and groupOf.
 */
#include "gridview.h"

#include "platform/dataset/clientdataset.h"
#include "platform/widgets/pictures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

namespace grid {

namespace {

// Side in pixels of the square filter button drawn at the right end of a header section.
constexpr int kFilterButton = 14;
// Side in pixels of the expander box on group rows; clicks hit it with a 4 px margin on every
// side.
constexpr int kExpander = 11;

// An explicit header font is used as it is; otherwise the grid font, or the fallback when there is
// none, is made bold.
QFont headerFontOf(const Styles &styles, const QFont &fallback)
{
    if (styles.headerFont)
        return *styles.headerFont;
    QFont f = styles.font ? *styles.font : fallback;
    f.setBold(true);
    return f;
}

// Draws a filled triangle centred in r with half-width 3.5. For a centre of (10,10) pointing down,
// its corners are (6.5,8.25), (13.5,8.25) and (10,12.75). save/restore stops the antialiasing hint
// and the brush from leaking to the caller.
void drawArrow(QPainter &p, const QRect &r, const QColor &color, bool down)
{
    const QPointF c = QRectF(r).center();
    const qreal w = 3.5;
    QPolygonF tri;
    if (down)
        tri << QPointF(c.x() - w, c.y() - w / 2) << QPointF(c.x() + w, c.y() - w / 2) << QPointF(c.x(), c.y() + w / 2 + 1);
    else
        tri << QPointF(c.x() - w, c.y() + w / 2) << QPointF(c.x() + w, c.y() + w / 2) << QPointF(c.x(), c.y() - w / 2 - 1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(tri);
    p.restore();
}

// The text as it fits the rectangle: on one line, wrapped, or elided on one line.
QString fittedText(const QFont &font, const QRect &r, const QString &text)
{
    const QFontMetrics fm(font);
    // Text whose advance fits the width is returned unchanged, on one line.
    if (fm.horizontalAdvance(text) <= r.width())
        return text;
    // Checks whether word-wrapping inside the rectangle fits in both width and height.
    const QRect wrapped = fm.boundingRect(r, Qt::AlignCenter | Qt::TextWordWrap, text);
    if (wrapped.width() <= r.width() && wrapped.height() <= r.height()) {
        // QTextLayout finds where the wrap breaks the lines, so the caller can draw them with
        // explicit newlines and plain AlignCenter; trimming drops the spaces left at each break.
        QTextLayout layout(text, font);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(r.width());
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines.join(QLatin1Char('\n'));
    }
    // When neither one line nor the wrapped block fits, one line is cut at the right with an
    // ellipsis.
    return fm.elidedText(text, Qt::ElideRight, r.width());
}

// Decoded pictures of blob cells, fitted to the cell at the screen's pixel ratio, kept in the
// application's pixmap cache.
QPixmap pictureFor(const QByteArray &bytes, const QSize &box, qreal dpr)
{
    // With no bytes or an empty box the pixmap is null, and paintContent then draws nothing.
    if (bytes.isEmpty() || box.isEmpty())
        return {};
    // The key joins the bytes' hash and length with the target size and pixel ratio, so the same
    // picture gets a separate entry for each cell size and screen.
    const QString key = QStringLiteral("kolvex-grid/%1/%2/%3x%4@%5")
                            .arg(qHash(bytes), 0, 16)
                            .arg(bytes.size())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(dpr);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    QImage image;
    // A failed decode is not cached, so it is tried again on the next paint.
    if (!image.loadFromData(bytes))
        return {};
    pm = widgets::fittedPhoto(image, box, dpr);
    QPixmapCache::insert(key, pm);
    return pm;
}

} // namespace

// ---- cells ----------------------------------------------------------------------------------

GridDelegate::GridDelegate(GridView *view, GridModel *model, const ViewOptions *options, const Styles *styles)
    : QStyledItemDelegate(view), m_view(view), m_model(model), m_options(options), m_styles(styles)
{
}

// Stripes follow the view row rather than the dataset row, so they stay regular when sorting,
// filtering or group rows reorder the data; selection overrides both colours.
QColor GridDelegate::rowBackground(int viewRow, bool selected) const
{
    if (selected)
        return m_styles->selection;
    return viewRow % 2 == 0 ? m_styles->evenRow : m_styles->oddRow;
}

QColor GridDelegate::rowText(bool selected) const
{
    return selected ? m_styles->selectionText : m_styles->text;
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is the font height plus 8, which leaves room for the 2 px top and bottom insets
    // paintContent takes from each cell.
    return {m_view->horizontalHeader()->defaultSectionSize(), QFontMetrics(option.font).height() + 8};
}

void GridDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int viewRow = index.row();
    const int c = index.column();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const GridModel::RowKind kind = m_model->rowKind(viewRow);
    // Group header rows are painted over the full width by GridView::paintEvent after the base
    // painting, so their cells stay empty here.
    if (kind == GridModel::RowKind::GroupHeader)
        return; // the view draws the whole group row
    p->save();
    p->setFont(option.font);
    // A footer row shows, in bold, its group's summary for this column, filled with the group
    // colour or the selection colour.
    if (kind == GridModel::RowKind::GroupFooter) {
        p->fillRect(option.rect, selected ? m_styles->selection : m_styles->group);
        const QString text = m_model->groupSummaryText(m_model->groupOf(viewRow), c);
        if (!text.isEmpty()) {
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            p->setPen(selected ? m_styles->selectionText : m_styles->groupText);
            // Only the column's horizontal alignment is kept, and the text is always centred
            // vertically.
            const Qt::Alignment h = m_model->column(c).alignment() & Qt::AlignHorizontal_Mask;
            p->drawText(option.rect.adjusted(4, 0, -4, 0), int(h | Qt::AlignVCenter), text);
        }
    } else {
        const QColor bg = rowBackground(viewRow, selected);
        p->fillRect(option.rect, bg);
        paintContent(p, option, m_model->dataSetRow(viewRow), c, viewRow, selected);
    }
    // Only the right and bottom edges are drawn, so neighbouring cells share a single line.
    if (m_options->gridLines) {
        p->setPen(m_styles->gridLines);
        p->drawLine(option.rect.topRight(), option.rect.bottomRight());
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    p->restore();
}

void GridDelegate::paintContent(QPainter *p, const QStyleOptionViewItem &option, int dsRow, int c, int viewRow,
                                bool selected) const
{
    // Group rows have no dataset row (-1) and get no content.
    if (dsRow < 0)
        return;
    const Column &col = m_model->column(c);
    // Insets of 4 px at the sides and 2 px at top and bottom; the tooltip check in viewportEvent
    // uses the same insets to decide whether text fits.
    const QRect area = option.rect.adjusted(4, 2, -4, -2);
    const Qt::Alignment align = col.alignment();
    switch (col.kind.display) {
    case Display::Text:
    case Display::Number:
    case Display::Label:
    case Display::Memo: {
        QString text = m_model->cellText(dsRow, c);
        if (text.isEmpty())
            return;
        int flags = int(align);
        // Wrapped columns let drawText break lines. Other single-line text is elided to the area
        // width, and text that already holds newlines is left as it is and clipped.
        if (col.kind.wordWrap)
            flags |= Qt::TextWordWrap;
        else if (!text.contains(QLatin1Char('\n')))
            text = option.fontMetrics.elidedText(text, Qt::ElideRight, area.width());
        // The clip keeps multi-line or wrapped text from painting into the cells below and beside.
        p->setClipRect(option.rect);
        const QString &typed = m_view->searchText();
        // The search highlight appears only in the current row and the column that incremental
        // search uses.
        if (!typed.isEmpty() && viewRow == m_view->currentIndex().row() && c == m_view->searchColumn()) {
            // Mark the part found by incremental search when the text stands on one line.
            const QFontMetrics &fm = option.fontMetrics;
            const int full = fm.horizontalAdvance(text);
            if (full <= area.width() && !text.contains(QLatin1Char('\n'))) {
                // x repeats the placement drawText gives aligned text. For example, right
                // alignment with area.right() 99 and a text width of 40 gives x = 60.
                const int x = align & Qt::AlignRight     ? area.right() + 1 - full
                              : align & Qt::AlignHCenter ? area.left() + (area.width() - full) / 2
                                                         : area.left();
                const int y = align & Qt::AlignTop ? area.top() : area.top() + (area.height() - fm.height()) / 2;
                // search() matches a case-insensitive prefix, so the matched part is the first
                // typed.size() characters; typing "ab" over "Abc" highlights the width of "Ab".
                p->fillRect(QRect(x, y, fm.horizontalAdvance(text.left(typed.size())), fm.height()),
                            m_styles->selection.darker(130));
            }
        }
        p->setPen(rowText(selected));
        p->drawText(area, flags, text);
        return;
    }
    // The column's images callback turns the model's picture index into a pixmap; a negative index
    // or a missing callback shows nothing.
    case Display::StatePicture: {
        const int picture = m_model->pictureIndex(dsRow, c);
        if (picture < 0 || !col.kind.images)
            return;
        const QPixmap pm = col.kind.images(picture);
        if (pm.isNull())
            return;
        // The picture is shrunk to the inset area when larger and never enlarged.
        const QSize size = pm.deviceIndependentSize().toSize().boundedTo(area.size());
        const QRect target = QStyle::alignedRect(option.direction, align, size, area);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawPixmap(target, pm);
        return;
    }
    case Display::CheckBox: {
        QStyleOptionButton box;
        box.initFrom(m_view);
        // The check box is at most 16 px square and smaller when the cell is.
        const int side = qMin(16, qMin(area.width(), area.height()));
        box.rect = QStyle::alignedRect(option.direction, align, QSize(side, side), area);
        box.state = QStyle::State_Enabled | (m_model->isChecked(dsRow, c) ? QStyle::State_On : QStyle::State_Off);
        // A white base and window with black text are set regardless of the view's palette or the
        // row selection.
        box.palette.setColor(QPalette::Base, Qt::white);
        box.palette.setColor(QPalette::Window, Qt::white);
        box.palette.setColor(QPalette::Text, Qt::black);
        m_view->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, m_view);
        return;
    }
    case Display::Picture: {
        const int f = m_model->fieldColumn(c);
        const data::ClientDataSet *ds = m_model->dataSet();
        if (f < 0 || !ds)
            return;
        // Blob pictures are fitted to the whole cell rect rather than the inset area, at the pixel
        // ratio of the device being painted.
        const QPixmap pm = pictureFor(ds->bytesValue(dsRow, f), option.rect.size(), p->device()->devicePixelRatioF());
        if (pm.isNull())
            return;
        const QSize size = pm.deviceIndependentSize().toSize();
        p->drawPixmap(QStyle::alignedRect(option.direction, align, size, option.rect), pm);
        return;
    }
    case Display::Custom: {
        if (!col.kind.paint)
            return;
        // The custom painter gets the model's CellContext completed with this cell's view row,
        // geometry, colours and font, with clip and pen already set.
        CellContext ctx = m_model->cellContext(dsRow);
        ctx.visualRow = viewRow;
        ctx.rect = option.rect;
        ctx.selected = selected;
        ctx.background = rowBackground(viewRow, selected);
        ctx.textColor = rowText(selected);
        ctx.font = option.font;
        p->setClipRect(option.rect);
        p->setPen(ctx.textColor);
        col.kind.paint(*p, ctx);
        return;
    }
    }
}

// ---- header ---------------------------------------------------------------------------------

GridHeader::GridHeader(GridModel *model, const ViewOptions *options, const Styles *styles, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_model(model), m_options(options), m_styles(styles)
{
    // Sections are clickable but not highlighted, and may shrink to zero width.
    setSectionsClickable(true);
    setHighlightSections(false);
    setMinimumSectionSize(0);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignCenter);
}

bool GridHeader::hasFilterButton(int logical) const
{
    // A button is offered only when the option is on and the column is filterable, does not show
    // pictures, and has either a dataset field or a text callback to take values from.
    if (!m_options->filterButtons || logical < 0 || logical >= m_model->columnCount())
        return false;
    const Column &c = m_model->column(logical);
    return c.filterable && c.kind.display != Display::Picture && (m_model->fieldColumn(logical) >= 0 || c.kind.text);
}

QRect GridHeader::filterButtonRect(int logical) const
{
    if (!hasFilterButton(logical) || isSectionHidden(logical))
        return {};
    // sectionViewportPosition includes the horizontal scroll, so the rectangle is in the header's
    // own coordinates and sits 3 px from the section's right edge.
    const int x = sectionViewportPosition(logical) + sectionSize(logical) - kFilterButton - 3;
    return {x, (height() - kFilterButton) / 2, kFilterButton, kFilterButton};
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // A fixed header height from the options wins; otherwise the header font's height plus 10 is
    // used.
    if (m_options->headerHeight > 0)
        s.setHeight(m_options->headerHeight);
    else
        s.setHeight(QFontMetrics(headerFontOf(*m_styles, font())).height() + 10);
    return s;
}

void GridHeader::paintSection(QPainter *p, const QRect &rect, int logical) const
{
    if (!rect.isValid() || logical < 0 || logical >= m_model->columnCount())
        return;
    p->save();
    p->fillRect(rect, m_styles->header);
    p->setPen(m_styles->header.lighter(170));
    p->drawLine(rect.topRight(), rect.bottomRight());
    // Space is taken from the right: the filter button first, then the sort arrow to its left, and
    // the caption gets what remains.
    QRect textRect = rect.adjusted(4, 1, -4, -1);
    const QRect button = hasFilterButton(logical)
                             ? QRect(rect.right() - kFilterButton - 2, rect.center().y() - kFilterButton / 2 + 1,
                                     kFilterButton, kFilterButton)
                             : QRect();
    if (button.isValid())
        textRect.setRight(button.left() - 2);
    // The sort arrow takes 10 px plus a 1 px gap from the caption's room.
    if (m_model->sortColumn() == logical) {
        const QRect arrow(textRect.right() - 9, rect.center().y() - 5, 10, 10);
        drawArrow(*p, arrow, m_styles->headerText, m_model->sortOrder() == Qt::DescendingOrder);
        textRect.setRight(arrow.left() - 1);
    }
    if (button.isValid()) {
        // A filtered column shows the button filled with the text colour and its arrow in the
        // header colour, inverted against unfiltered ones.
        const bool filtered = m_model->isColumnFiltered(logical);
        p->setPen(m_styles->headerText);
        p->setBrush(filtered ? m_styles->headerText : Qt::NoBrush);
        p->drawRect(button.adjusted(0, 0, -1, -1));
        drawArrow(*p, button, filtered ? m_styles->header : m_styles->headerText, true);
    }
    p->setFont(headerFontOf(*m_styles, font()));
    p->setPen(m_styles->headerText);
    p->drawText(textRect, Qt::AlignCenter, fittedText(p->font(), textRect, m_model->column(logical).headerText()));
    p->restore();
}

void GridHeader::mousePressEvent(QMouseEvent *e)
{
    // A left press on the filter button emits filterButtonClicked and never reaches QHeaderView,
    // so no sort click, resize or move starts from it.
    const int logical = logicalIndexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && filterButtonRect(logical).contains(e->position().toPoint())) {
        // The matching release is dropped as well, so the base class never receives a release
        // without its press.
        m_swallowRelease = true;
        Q_EMIT filterButtonClicked(logical);
        return;
    }
    QHeaderView::mousePressEvent(e);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    QHeaderView::mouseReleaseEvent(e);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Double clicks on the filter button are kept from the base class as well.
    if (filterButtonRect(logicalIndexAt(e->position().toPoint())).contains(e->position().toPoint()))
        return;
    QHeaderView::mouseDoubleClickEvent(e);
}

// ---- row indicator --------------------------------------------------------------------------

RowIndicator::RowIndicator(const ViewOptions *options, const Styles *styles, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent), m_options(options), m_styles(styles)
{
    // Rows have a fixed height and the indicator cannot be clicked.
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(1);
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize RowIndicator::sizeHint() const
{
    // The width comes from the options; the height is the base header's.
    return {m_options->indicatorWidth, QHeaderView::sizeHint().height()};
}

void RowIndicator::paintSection(QPainter *p, const QRect &rect, int logical) const
{
    p->fillRect(rect, m_styles->indicator);
    // The marker is drawn only when the parent is a QTableView and this section is its current
    // row; otherwise only the background is filled.
    const auto *view = qobject_cast<const QTableView *>(parentWidget());
    if (view && view->currentIndex().row() == logical) {
        // The triangle is at most 8 px tall and never more than half the row.
        const int h = qMin(rect.height() / 2, 8);
        QPolygon tri;
        tri << QPoint(rect.left(), rect.center().y() - h / 2) << QPoint(rect.right(), rect.center().y())
            << QPoint(rect.left(), rect.center().y() + h / 2);
        p->save();
        p->setPen(Qt::NoPen);
        // A white marker is used on a dark indicator (lightness below 128) and a black one
        // otherwise.
        p->setBrush(m_styles->indicator.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black));
        p->drawPolygon(tri);
        p->restore();
    }
}

// ---- view -----------------------------------------------------------------------------------

GridView::GridView(GridModel *model, const ViewOptions *options, const Styles *styles, QWidget *parent)
    : QTableView(parent), m_model(model), m_options(options), m_styles(styles),
      m_header(new GridHeader(model, options, styles, this)), m_indicator(new RowIndicator(options, styles, this)),
      m_delegate(new GridDelegate(this, model, options, styles))
{
    setHorizontalHeader(m_header);
    setVerticalHeader(m_indicator);
    setModel(model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is read-only, Tab leaves it, and the built-in grid lines are off because the
    // delegate draws its own.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(true);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With view sorting off, header clicks never call the model's sort through QTableView.
    setSortingEnabled(false);
}

// Returns the column itself when it is visible and focusable. Otherwise it returns the nearest
// usable column to its right in visual order, then to its left, or -1 when none exists. With the
// visual order A (not focusable), B, C, column A gives B.
int GridView::focusableColumnNear(int column) const
{
    auto usable = [this](int c) {
        return c >= 0 && c < m_model->columnCount() && !isColumnHidden(c) && m_model->column(c).focusable;
    };
    if (usable(column))
        return column;
    const int visual = m_header->visualIndex(column);
    for (int v = visual + 1; v < m_header->count(); ++v)
        if (usable(m_header->logicalIndex(v)))
            return m_header->logicalIndex(v);
    for (int v = visual - 1; v >= 0; --v)
        if (usable(m_header->logicalIndex(v)))
            return m_header->logicalIndex(v);
    return -1;
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moving to another row ends incremental search, except when search() itself made the move.
    if (!m_searching && current.row() != previous.row())
        m_search.clear();
    // The indicator is repainted so its marker follows the current row.
    m_indicator->viewport()->update();
    // m_adjustingFocus stops the currentChanged call that setCurrentIndex below makes from running
    // this adjustment again.
    if (m_adjustingFocus || !current.isValid())
        return;
    const int c = focusableColumnNear(current.column());
    if (c >= 0 && c != current.column()) {
        m_adjustingFocus = true;
        // NoUpdate moves only the current column and leaves the selection as it is.
        selectionModel()->setCurrentIndex(m_model->index(current.row(), c), QItemSelectionModel::NoUpdate);
        m_adjustingFocus = false;
    }
}

// Uses the current column when it is visible, searchable and has a field or text callback.
// Otherwise it uses the first such column in visual order, or -1.
int GridView::searchColumn() const
{
    auto usable = [this](int c) {
        if (c < 0 || c >= m_model->columnCount() || isColumnHidden(c))
            return false;
        const Column &col = m_model->column(c);
        return col.searchable && (m_model->fieldColumn(c) >= 0 || col.kind.text);
    };
    const int current = currentIndex().column();
    if (usable(current))
        return current;
    for (int v = 0; v < m_header->count(); ++v)
        if (usable(m_header->logicalIndex(v)))
            return m_header->logicalIndex(v);
    return -1;
}

// Looks for a case-insensitive prefix match using the locale's upper case, starting at the current
// row itself and wrapping around. With 5 rows and row 3 current it tries 3, 4, 0, 1, 2, so typing
// more letters stays on the current row while it still matches.
bool GridView::search(const QString &text)
{
    const int col = searchColumn();
    const int rows = m_model->rowCount();
    if (text.isEmpty() || col < 0 || rows == 0)
        return false;
    const QLocale locale;
    const QString needle = locale.toUpper(text);
    const int start = qMax(0, currentIndex().row());
    for (int i = 0; i < rows; ++i) {
        const int row = (start + i) % rows;
        // Group header and footer rows have no dataset row and are skipped.
        const int dsRow = m_model->dataSetRow(row);
        if (dsRow < 0 || !locale.toUpper(m_model->cellText(dsRow, col)).startsWith(needle))
            continue;
        // m_searching keeps currentChanged from clearing m_search while the current row moves.
        m_searching = true;
        // The current column is kept, so a hit moves only the row.
        const int keepColumn = currentIndex().isValid() ? currentIndex().column() : col;
        selectionModel()->setCurrentIndex(m_model->index(row, keepColumn),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(m_model->index(row, keepColumn));
        m_searching = false;
        // m_search changes only on a hit; after a miss the previous text and position stay.
        m_search = text;
        viewport()->update();
        return true;
    }
    return false;
}

void GridView::clearSearch()
{
    if (m_search.isEmpty())
        return;
    m_search.clear();
    viewport()->update();
}

void GridView::toggleGroup(int viewRow)
{
    // Rows without a group (groupOf -1) are left alone.
    const int g = m_model->groupOf(viewRow);
    if (g >= 0)
        m_model->setGroupExpanded(g, !m_model->isGroupExpanded(g));
}

void GridView::keyPressEvent(QKeyEvent *e)
{
    const QModelIndex cur = currentIndex();
    // On a group header, Plus or Right expands, Minus or Left collapses, and Enter toggles; other
    // keys carry on below.
    if (cur.isValid() && m_model->rowKind(cur.row()) == GridModel::RowKind::GroupHeader) {
        const int g = m_model->groupOf(cur.row());
        switch (e->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Right:
            m_model->setGroupExpanded(g, true);
            return;
        case Qt::Key_Minus:
        case Qt::Key_Left:
            m_model->setGroupExpanded(g, false);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            toggleGroup(cur.row());
            return;
        default:
            break;
        }
    }
    // Alt+Down asks for the filter of the current column, or of the search column when there is no
    // current cell, but only where a filter button exists.
    if (e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier) {
        const int column = cur.isValid() ? cur.column() : searchColumn();
        if (m_header->hasFilterButton(column)) {
            Q_EMIT filterRequested(column);
            return;
        }
    }
    // Shift does not count as a modifier, so capital letters still feed the search.
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (m_options->incrementalSearch && plain) {
        if (e->key() == Qt::Key_Backspace && !m_search.isEmpty()) {
            // Backspace drops the last character and searches again. When the shorter text is
            // empty or finds nothing, it is stored anyway so the search text still shrinks.
            const QString shorter = m_search.left(m_search.size() - 1);
            if (shorter.isEmpty() || !search(shorter))
                m_search = shorter;
            viewport()->update();
            return;
        }
        // Escape is taken only while a search is active; otherwise it goes to the base class.
        if (e->key() == Qt::Key_Escape && !m_search.isEmpty()) {
            clearSearch();
            return;
        }
        const QString text = e->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            search(m_search + text);
            return;
        }
    }
    // Printable plain keys are swallowed even when incremental search is off, so
    // QAbstractItemView's keyboard search never runs.
    if (!e->text().isEmpty() && e->text().at(0).isPrint() && plain)
        return; // no built-in keyboard search
    // Any other key ends the search before the base class navigates.
    clearSearch();
    QTableView::keyPressEvent(e);
}

QRect GridView::expanderRect(int row) const
{
    const int y = rowViewportPosition(row);
    const int h = rowHeight(row);
    // The expander sits 6 px from the left, centred vertically in the row.
    return {6, y + (h - kExpander) / 2, kExpander, kExpander};
}

void GridView::mousePressEvent(QMouseEvent *e)
{
    // The base press runs first, so the clicked row becomes current before the expander is
    // checked.
    QTableView::mousePressEvent(e);
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && idx.isValid()
        && m_model->rowKind(idx.row()) == GridModel::RowKind::GroupHeader
        && expanderRect(idx.row()).adjusted(-4, -4, 4, 4).contains(e->position().toPoint()))
        toggleGroup(idx.row());
}

void GridView::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTableView::mouseDoubleClickEvent(e);
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (!idx.isValid() || e->button() != Qt::LeftButton)
        return;
    // A double click on a data row emits rowActivated with its view row, a double click on a group
    // header toggles it, and footers ignore it.
    switch (m_model->rowKind(idx.row())) {
    case GridModel::RowKind::Data:
        Q_EMIT rowActivated(idx.row());
        break;
    case GridModel::RowKind::GroupHeader:
        toggleGroup(idx.row());
        break;
    case GridModel::RowKind::GroupFooter:
        break;
    }
}

bool GridView::viewportEvent(QEvent *e)
{
    // Only tooltip events are handled here; everything else goes to QTableView.
    if (e->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(e);
    auto *help = static_cast<QHelpEvent *>(e);
    const QModelIndex idx = indexAt(help->pos());
    // Only data cells get tooltips, and only when their text does not fit the inset area.
    const int dsRow = idx.isValid() ? m_model->dataSetRow(idx.row()) : -1;
    QString tip;
    if (dsRow >= 0) {
        // The whole text of a cell that does not show all of it.
        const Column &col = m_model->column(idx.column());
        const QString text = m_model->cellText(dsRow, idx.column());
        const QRect area = visualRect(idx).adjusted(4, 2, -4, -2);
        const QFontMetrics fm(font());
        // Wrapped columns compare the wrapped height; the others compare the width and height of
        // the unwrapped text.
        const bool fits = col.kind.wordWrap
                              ? fm.boundingRect(area, Qt::TextWordWrap, text).height() <= area.height()
                              : fm.boundingRect(area, 0, text).width() <= area.width()
                                    && fm.boundingRect(area, 0, text).height() <= area.height();
        if (!text.isEmpty() && !fits)
            tip = text;
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
        e->ignore();
    } else {
        // Passing the cell's rectangle hides the tip once the mouse leaves that cell.
        QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(idx));
    }
    // Returning true in both branches keeps the base class from showing the model's own tooltips.
    return true;
}

void GridView::contextMenuEvent(QContextMenuEvent *e)
{
    // No menu is built here; only the global position is emitted.
    Q_EMIT popupRequested(e->globalPos());
}

void GridView::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    // The signal follows the base resize, so the geometry is already final when receivers read it.
    Q_EMIT viewportResized();
}

void GridView::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    // Group rows exist only while grouping is on.
    if (m_model->groupColumn() < 0 || m_model->rowCount() == 0)
        return;
    int first = rowAt(0);
    if (first < 0)
        return;
    // When the rows end above the viewport's bottom, rowAt gives -1 and the last model row closes
    // the range.
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
    // Group headers are painted over the base painting across the full viewport width, ignoring
    // column borders.
    QPainter p(viewport());
    for (int r = first; r <= last; ++r)
        if (m_model->rowKind(r) == GridModel::RowKind::GroupHeader)
            paintGroupRow(p, r);
}

void GridView::paintGroupRow(QPainter &p, int row) const
{
    const QRect rect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
    const bool selected = selectionModel() && selectionModel()->isRowSelected(row, {});
    // The whole row is filled with the selection colour when its row is selected and with the
    // group colour otherwise.
    p.fillRect(rect, selected ? m_styles->selection : m_styles->group);
    const QColor fg = selected ? m_styles->selectionText : m_styles->groupText;
    const QRect box = expanderRect(row);
    p.setPen(fg);
    p.setBrush(Qt::white);
    p.drawRect(box);
    const int cy = box.center().y();
    p.drawLine(box.left() + 3, cy, box.right() - 3, cy);
    const int g = m_model->groupOf(row);
    // A minus sign means expanded; a collapsed group also gets the vertical stroke that makes a
    // plus sign.
    if (!m_model->isGroupExpanded(g))
        p.drawLine(box.center().x(), box.top() + 3, box.center().x(), box.bottom() - 3);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const int gc = m_model->groupColumn();
    // The label reads as the grouping column's caption, a colon, then the group's value text.
    const QString text = (gc >= 0 ? m_model->column(gc).headerText() + QStringLiteral(": ") : QString())
                         + m_model->groupText(g);
    p.drawText(rect.adjusted(box.right() + 8, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    if (m_options->gridLines) {
        p.setPen(m_styles->gridLines);
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

// ---- footer ---------------------------------------------------------------------------------

FooterBar::FooterBar(GridView *view, GridModel *model, const Styles *styles, QWidget *parent)
    : QWidget(parent), m_view(view), m_model(model), m_styles(styles)
{
    // paintEvent fills its whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize FooterBar::sizeHint() const
{
    return {100, QFontMetrics(m_view->font()).height() + 12};
}

QRect FooterBar::cellRect(int logical) const
{
    const QHeaderView *h = m_view->horizontalHeader();
    if (logical < 0 || logical >= h->count() || h->isSectionHidden(logical))
        return {};
    // origin is the view viewport's x in the parent's coordinates minus the footer's own x. With
    // the viewport at x=30 in the parent (after the row indicator) and the footer at x=0, a
    // section at viewport position 0 and width 80 gives a cell from 30 to 109.
    const int origin = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    // sectionViewportPosition includes the horizontal scroll, so footer cells move with the
    // columns.
    return {origin + h->sectionViewportPosition(logical), 0, h->sectionSize(logical), height()};
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_styles->footer);
    p.setPen(m_styles->footer.darker(130));
    p.drawLine(rect().topLeft(), rect().topRight());
    const int origin = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    // Clipping to the viewport's width keeps columns scrolled off to the left from painting over
    // the area beside the rows.
    p.setClipRect(QRect(origin, 0, m_view->viewport()->width(), height()));
    p.setFont(m_view->font());
    p.setPen(m_styles->footerText);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QRect cell = cellRect(c);
        if (!cell.isValid())
            continue;
        const QString text = m_model->summaryText(c);
        if (text.isEmpty())
            continue;
        const Qt::Alignment h = m_model->column(c).alignment() & Qt::AlignHorizontal_Mask;
        p.drawText(cell.adjusted(4, 0, -4, 0), int(h | Qt::AlignVCenter), text);
    }
}

// ---- filter popup ---------------------------------------------------------------------------

FilterPopup::FilterPopup(GridModel *model, int column, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_model(model), m_column(column), m_list(new QListWidget(this)),
      m_ok(new QPushButton(QStringLiteral("Tamam"), this))
{
    // The popup deletes itself when it closes, so it is created anew for each use.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setObjectName(QStringLiteral("filterPopup"));
    auto *clear = new QPushButton(QStringLiteral("Filtreyi Temizle"), this);
    auto *cancel = new QPushButton(QStringLiteral("İptal"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    m_list->setAccessibleName(model->column(column).headerText());

    // On an unfiltered column every value starts checked; otherwise only the values in its filter
    // are checked.
    const QStringList current = model->filter(column);
    const bool filtered = model->isColumnFiltered(column);
    // m_updating stays set while items are built and their check states set, so itemChanged does
    // not react to them.
    m_updating = true;
    // Item 0 stands for every value and has no UserRole text; the value items follow it.
    auto *all = new QListWidgetItem(QStringLiteral("(Tümü)"), m_list);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    for (const QString &text : model->distinctTexts(column)) {
        // An empty text is shown with the blank label, while the raw empty string stays in
        // UserRole for the filter.
        auto *item = new QListWidgetItem(text.isEmpty() ? blankText() : text, m_list);
        item->setData(Qt::UserRole, text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(!filtered || current.contains(text) ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
    // Sets the first item to checked, unchecked or partly checked to match the built list.
    updateAll();
    m_list->setCurrentRow(0);
    setFocusProxy(m_list);
    connect(m_list, &QListWidget::itemChanged, this, &FilterPopup::itemChanged);
    connect(m_ok, &QPushButton::clicked, this, &FilterPopup::apply);
    connect(clear, &QPushButton::clicked, this, &FilterPopup::clearFilter);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

QString FilterPopup::blankText() { return QStringLiteral("(Boş)"); }

// Skips item 0. When every value is checked the result is empty, which setFilter takes as removing
// the filter: 3 of 3 checked gives {}, and 2 of 3 gives those two values.
QStringList FilterPopup::checkedValues() const
{
    QStringList values;
    bool all = true;
    for (int i = 1; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            values << item->data(Qt::UserRole).toString();
        else
            all = false;
    }
    return all ? QStringList() : values;
}

void FilterPopup::itemChanged(QListWidgetItem *item)
{
    if (m_updating)
        return;
    // Changing item 0 sets every value item alike. A partly checked state counts as checked, so a
    // click then checks all values.
    if (m_list->row(item) == 0) {
        m_updating = true;
        const Qt::CheckState state = item->checkState() == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
        for (int i = 1; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(state);
        m_updating = false;
    }
    // Item 0 is recomputed after each change, including changes made to it directly.
    updateAll();
}

void FilterPopup::updateAll()
{
    int checked = 0;
    for (int i = 1; i < m_list->count(); ++i)
        checked += m_list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    const int total = m_list->count() - 1;
    m_updating = true;
    m_list->item(0)->setCheckState(checked == total ? Qt::Checked : (checked == 0 ? Qt::Unchecked : Qt::PartiallyChecked));
    m_updating = false;
    // OK stays disabled while nothing is checked, because an empty list would remove the filter
    // instead of hiding rows; a column with no values keeps it enabled.
    m_ok->setEnabled(checked > 0 || total == 0);
}

void FilterPopup::apply()
{
    m_model->setFilter(m_column, checkedValues());
    close();
}

void FilterPopup::clearFilter()
{
    // An empty list removes this column's filter.
    m_model->setFilter(m_column, {});
    close();
}

} // namespace grid
