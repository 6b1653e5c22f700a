/*
 * Prints a DataGrid's visible columns and rows onto a paged device, with a heading on every page,
 * optional summary lines and warning before the table, and totals after it. collect flattens the
 * grid into PrintColumn and PrintRow lists. Layout sizes the columns once, then walks the same
 * content twice: first without a painter to count pages, then with one, so that each page's "Sayfa
 * n / total" line is right. renderDocument sets default margins, runs both passes and reports
 * failures. printDocument wraps it in the services print dialog and turns the dialog outcome into
 * a PrintResult.
 */
#include "gridyazdir.h"

#include "datagrid.h"
#include "gridmodel.h"

#include "platform/services/services.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

#include <algorithm>

namespace grid {

namespace {

// A font with the Turkish letters, on every system the program runs on.
const QString kFontFamily = QStringLiteral("DejaVu Sans");
// More visible columns than this go on a landscape page.
constexpr int kPortraitColumns = 7;

// The sans-serif style hint lets the font system choose a similar face when the named family is
// not installed.
QFont printFont(double points, bool bold = false)
{
    QFont f(kFontFamily);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// screenWidth is the column's header section width on screen and serves only as a weight; width is
// filled in by Layout::sizeColumns.
struct PrintColumn {
    QString caption;
    Qt::Alignment align;
    double screenWidth = 0;
    double width = 0; // on the page
};

struct PrintRow {
    enum Kind { Data, Group, Footer };
    Kind kind = Data;
    QStringList texts; // one per column; a group row has its text in the first
};

// "\r\n" is replaced first so that a two-character line break becomes a single space rather than
// two.
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// The grid's visible columns and the rows as it shows them.
void collect(const PrintDocument &doc, QList<PrintColumn> &columns, QList<PrintRow> &rows)
{
    // Without a grid, columns and rows stay empty, and Layout::table draws nothing.
    if (!doc.grid)
        return;
    const DataGrid &g = *doc.grid;
    const GridModel &m = *g.model();
    const QList<int> cols = g.visibleColumns();
    const QHeaderView *header = g.view()->horizontalHeader();
    for (int c : cols) {
        const Column &col = m.column(c);
        // qMax(8, …) gives a column with a zero-width header section a small weight instead of
        // none, so it still gets a share of the page width.
        columns.append({oneLine(col.headerText()), col.alignment(), double(qMax(8, header->sectionSize(c))), 0});
    }

    // Check-box columns print a check mark when checked and nothing otherwise, instead of the
    // cell's text.
    auto cellText = [&](int row, int c) {
        const Column &col = m.column(c);
        if (col.kind.display == Display::CheckBox)
            return m.isChecked(row, c) ? QStringLiteral("\u2713") : QString();
        return oneLine(m.cellText(row, c));
    };
    const int groupColumn = m.groupColumn();
    const QString groupCaption =
        groupColumn >= 0 ? m.column(groupColumn).headerText() + QStringLiteral(": ") : QString();
    m.forEachExportRow([&](GridModel::RowKind kind, int index) {
        PrintRow r;
        switch (kind) {
        case GridModel::RowKind::Data:
            // When doc.rows is set, only the data rows it accepts are printed, and group headers
            // and footers are dropped below.
            if (doc.rows && !doc.rows(index))
                return;
            for (int c : cols)
                r.texts << cellText(index, c);
            break;
        case GridModel::RowKind::GroupHeader:
            if (doc.rows)
                return;
            r.kind = PrintRow::Group;
            r.texts << groupCaption + m.groupText(index);
            break;
        case GridModel::RowKind::GroupFooter:
            if (doc.rows)
                return;
            r.kind = PrintRow::Footer;
            for (int c : cols)
                r.texts << m.groupSummaryText(index, c);
            break;
        }
        rows.append(r);
    });

    // The grand footer row is added only when no row filter is set and the grid's footer option is
    // on, and only if at least one column has a non-empty summary.
    if (!doc.rows && g.options().footer) {
        PrintRow footer;
        footer.kind = PrintRow::Footer;
        bool any = false;
        for (int c : cols) {
            footer.texts << m.summaryText(c);
            any = any || !footer.texts.last().isEmpty();
        }
        if (any)
            rows.append(footer);
    }
}

// Lays the document out page by page; with a painter it also draws. A run without a painter
// counts the pages, so that every page can say how many there are.
class Layout {
public:
    Layout(QPagedPaintDevice &device, const PrintDocument &doc, const QList<PrintColumn> &columns,
           const QList<PrintRow> &rows)
        : m_device(device), m_doc(doc), m_columns(columns), m_rows(rows)
    {
        // m_pt is device pixels per typographic point. For example, a 600 dpi printer gives 600 /
        // 72 ≈ 8.33, so pt(6) ≈ 50 pixels.
        m_pt = device.logicalDpiY() / 72.0;
        m_page = QRectF(0, 0, device.width(), device.height());
        m_text = printFont(8);
        m_bold = printFont(8, true);
        m_firm = printFont(13, true);
        m_title = printFont(11, true);
        m_small = printFont(8.5);
        m_rowHeight = QFontMetricsF(m_text, &device).height() + 5 * m_pt;
        m_headerRowHeight = QFontMetricsF(m_bold, &device).height() + 7 * m_pt;
        // m_footerTop is where the page-number line starts: one small-font line plus 4 pt above
        // the page bottom.
        m_footerTop = m_page.bottom() - QFontMetricsF(m_small, &device).height() - 4 * m_pt;

        // Called last because it needs m_page and the fonts set above.
        sizeColumns();
    }

    // Returns the number of pages.
    int run(QPainter *p, int pageCount)
    {
        // run resets the page state, so the same Layout can make the counting pass and then the
        // painting pass. Both passes use the same metrics, so they break pages at the same places.
        m_p = p;
        m_pageCount = pageCount;
        m_pageNo = 0;
        startPage();
        summary();
        table();
        totals();
        // Only the last page is finished here; newPage finishes each earlier one.
        finishPage();
        return m_pageNo;
    }

private:
    double pt(double points) const { return points * m_pt; }

    // Each column gets the room its caption and texts need (no more than 40 % of the page)
    // when they all fit, the rest shared by the screen widths; otherwise the screen widths
    // scaled to the page.
    void sizeColumns()
    {
        // Worked case: a page 1000 wide, needed widths summing to 600, and a column whose screen
        // share is 0.25 gives needed + 400 × 0.25 = needed + 100. If the needed widths summed to
        // 1200, the same column would get 1000 × 0.25 = 250, and texts that do not fit are elided.
        const double width = m_page.width();
        double screen = 0;
        for (const PrintColumn &c : m_columns)
            screen += c.screenWidth;
        // When no column has any screen width, every width stays 0.
        if (screen <= 0)
            return;
        const QFontMetricsF text = metrics(m_text);
        const QFontMetricsF bold = metrics(m_bold);
        QList<double> needed;
        double sum = 0;
        for (int i = 0; i < m_columns.size(); ++i) {
            double w = bold.horizontalAdvance(m_columns[i].caption);
            // Only the first 2000 rows are measured, which bounds the cost. Wider texts further
            // down are elided when drawn.
            const int measured = int(qMin<qsizetype>(m_rows.size(), 2000));
            for (int r = 0; r < measured; ++r) {
                const PrintRow &row = m_rows[r];
                if (row.kind != PrintRow::Group) // a group's text spans the row
                    w = qMax(w, (row.kind == PrintRow::Data ? text : bold).horizontalAdvance(row.texts.value(i)));
            }
            // 6 pt matches the 2 pt left and 2 pt right insets used when drawing cells, plus some
            // slack. The cap keeps one long column from taking the page.
            needed << qMin(w + pt(6), width * 0.4);
            sum += needed.last();
        }
        const bool fits = sum <= width;
        for (int i = 0; i < m_columns.size(); ++i) {
            PrintColumn &c = m_columns[i];
            const double share = c.screenWidth / screen;
            c.width = fits ? needed[i] + (width - sum) * share : width * share;
        }
    }

    QFontMetricsF metrics(const QFont &f) const { return QFontMetricsF(f, &m_device); }

    void text(const QRectF &r, const QFont &f, Qt::Alignment align, const QString &s, const QColor &colour = Qt::black)
    {
        // In the counting pass nothing is drawn; the callers still advance m_y, which is all the
        // pass needs.
        if (!m_p)
            return;
        m_p->setFont(f);
        m_p->setPen(colour);
        // Eliding to the rectangle width keeps text inside its column instead of running into the
        // next one.
        const QString shown = metrics(f).elidedText(s, Qt::ElideRight, r.width());
        m_p->drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    }

    void startPage()
    {
        ++m_pageNo;
        double y = 0;
        const QFontMetricsF firm = metrics(m_firm);
        const QFontMetricsF small = metrics(m_small);
        // m_printed must already be set by renderDocument; every page repeats the same date.
        const QString date =
            QStringLiteral("Tarih: ") + m_printed.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        const double dateWidth = small.horizontalAdvance(date) + pt(4);
        // The firm name gets the width left over after the right-aligned date.
        text(QRectF(0, y, m_page.width() - dateWidth, firm.height()), m_firm, Qt::AlignLeft, m_firmName);
        text(QRectF(m_page.width() - dateWidth, y, dateWidth, firm.height()), m_small, Qt::AlignRight, date);
        y += firm.height() + pt(2);
        const QFontMetricsF title = metrics(m_title);
        text(QRectF(0, y, m_page.width(), title.height()), m_title, Qt::AlignLeft, m_doc.title);
        y += title.height() + pt(1);
        // The account line appears only when a code or a name is present, and " - " is inserted
        // only when both are.
        if (!m_doc.accountCode.isEmpty() || !m_doc.accountName.isEmpty()) {
            QString account = m_doc.accountCode;
            if (!account.isEmpty() && !m_doc.accountName.isEmpty())
                account += QStringLiteral(" - ");
            account += m_doc.accountName;
            text(QRectF(0, y, m_page.width(), small.height()), m_small, Qt::AlignLeft,
                 QStringLiteral("Cari: ") + account);
            y += small.height();
        }
        y += pt(3);
        if (m_p) {
            m_p->setPen(QPen(Qt::black, pt(0.8)));
            m_p->drawLine(QPointF(0, y), QPointF(m_page.width(), y));
        }
        // Body content starts 6 pt below the heading's rule.
        m_y = y + pt(6);
    }

    void finishPage()
    {
        // During the counting pass m_pageCount is 0, so qMax shows the current page number. The
        // painting pass shows the total counted by the first run.
        const QString number = QStringLiteral("Sayfa %1 / %2").arg(m_pageNo).arg(qMax(m_pageCount, m_pageNo));
        text(QRectF(0, m_footerTop, m_page.width(), m_page.bottom() - m_footerTop), m_small, Qt::AlignHCenter, number);
    }

    void newPage()
    {
        finishPage();
        // Only the painting pass asks the device for a new page. In the counting pass startPage
        // just resets m_y.
        if (m_p)
            m_device.newPage();
        startPage();
    }

    // Room for this much more above the page foot; a new page when not (unless the page is
    // still empty, where nothing more can be done).
    void ensure(double height, bool tableHeader)
    {
        // m_y <= m_bodyStart means nothing has been placed below the heading yet. Content taller
        // than a page is then drawn anyway, instead of starting new pages forever. This works
        // because every page's heading has the same height as the first one.
        if (m_y + height <= m_footerTop - pt(4) || m_y <= m_bodyStart)
            return;
        newPage();
        if (tableHeader)
            headerRow();
    }

    void summary()
    {
        // Records where the body begins under the heading, for the empty-page test in ensure.
        m_bodyStart = m_y;
        if (m_doc.summary.isEmpty() && m_doc.warning.isEmpty())
            return;
        const QFontMetricsF fm = metrics(m_text);
        double labelWidth = 0;
        for (const PrintLine &l : m_doc.summary)
            labelWidth = qMax(labelWidth, metrics(m_bold).horizontalAdvance(l.label));
        labelWidth += pt(6);
        for (const PrintLine &l : m_doc.summary) {
            // A multi-line value takes one row per line, with its label only on the first line.
            const QStringList lines = QString(l.value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                ensure(fm.height() + pt(2), false);
                if (i == 0)
                    text(QRectF(0, m_y, labelWidth, fm.height()), m_bold, Qt::AlignLeft, l.label);
                text(QRectF(labelWidth, m_y, m_page.width() - labelWidth, fm.height()), m_text, Qt::AlignLeft,
                     lines[i]);
                m_y += fm.height() + pt(2);
            }
        }
        if (!m_doc.warning.trimmed().isEmpty()) {
            m_y += pt(2);
            // The box's page-height extent is used only to measure how tall the word-wrapped
            // warning is.
            const QRectF box(0, m_y, m_page.width(), m_page.height());
            const QRectF needed = metrics(m_bold).boundingRect(box, Qt::TextWordWrap, m_doc.warning);
            // The warning is placed as one block: if it does not fit, it moves whole to a new
            // page.
            ensure(needed.height(), false);
            if (m_p) {
                m_p->setFont(m_bold);
                m_p->setPen(QColor(0xCC, 0, 0));
                m_p->drawText(QRectF(0, m_y, m_page.width(), needed.height()), Qt::TextWordWrap, m_doc.warning);
            }
            m_y += needed.height();
        }
        m_y += pt(8);
    }

    void headerRow()
    {
        if (m_columns.isEmpty())
            return;
        const QRectF band(0, m_y, m_page.width(), m_headerRowHeight);
        if (m_p) {
            m_p->fillRect(band, QColor(0xDD, 0xE4, 0xEE));
            m_p->setPen(QPen(QColor(0x80, 0x80, 0x80), pt(0.5)));
            m_p->drawRect(band);
        }
        double x = 0;
        for (const PrintColumn &c : m_columns) {
            text(QRectF(x + pt(2), m_y, c.width - pt(4), m_headerRowHeight), m_bold,
                 c.align & Qt::AlignHorizontal_Mask, c.caption);
            x += c.width;
        }
        m_y += m_headerRowHeight;
    }

    void table()
    {
        if (!m_doc.grid)
            return;
        // Asking for the header plus one row keeps the column captions from being left alone at
        // the bottom of a page.
        ensure(m_headerRowHeight + m_rowHeight, false);
        headerRow();
        int stripe = 0;
        for (const PrintRow &r : m_rows) {
            // Passing true repeats the column captions at the top of each continuation page.
            ensure(m_rowHeight, true);
            const QRectF band(0, m_y, m_page.width(), m_rowHeight);
            const bool bold = r.kind != PrintRow::Data;
            if (m_p) {
                if (r.kind != PrintRow::Data)
                    m_p->fillRect(band, QColor(0xEE, 0xEE, 0xEE));
                else if (stripe % 2 == 1)
                    m_p->fillRect(band, QColor(0xF6, 0xF6, 0xF6));
                m_p->setPen(QPen(QColor(0xC8, 0xC8, 0xC8), pt(0.4)));
                m_p->drawLine(band.bottomLeft(), band.bottomRight());
            }
            // Group and footer rows reset the count, so the first data row after them is always
            // unshaded.
            stripe = r.kind == PrintRow::Data ? stripe + 1 : 0;
            if (r.kind == PrintRow::Group) {
                // A group row's single text spans the whole row width rather than the first
                // column.
                text(band.adjusted(pt(2), 0, -pt(2), 0), m_bold, Qt::AlignLeft, r.texts.value(0));
            } else {
                double x = 0;
                for (int i = 0; i < m_columns.size(); ++i) {
                    const PrintColumn &c = m_columns[i];
                    text(QRectF(x + pt(2), m_y, c.width - pt(4), m_rowHeight), bold ? m_bold : m_text,
                         c.align & Qt::AlignHorizontal_Mask, r.texts.value(i));
                    x += c.width;
                }
            }
            m_y += m_rowHeight;
        }
        m_y += pt(8);
    }

    void totals()
    {
        if (m_doc.totals.isEmpty())
            return;
        const QFontMetricsF fm = metrics(m_bold);
        double labelWidth = 0;
        double valueWidth = 0;
        for (const PrintLine &l : m_doc.totals) {
            labelWidth = qMax(labelWidth, fm.horizontalAdvance(l.label));
            valueWidth = qMax(valueWidth, fm.horizontalAdvance(l.value));
        }
        labelWidth += pt(8);
        // The value column is at least 70 pt wide, so short totals still line up to the right.
        valueWidth = qMax(valueWidth + pt(4), pt(70));
        const double lineHeight = fm.height() + pt(3);
        // The whole totals block is kept together on one page when possible.
        ensure(lineHeight * m_doc.totals.size() + pt(4), false);
        // The block sits against the page's right edge; qMax stops it from starting left of the
        // page when labels and values are wider than the page.
        const double left = qMax(0.0, m_page.width() - labelWidth - valueWidth);
        if (m_p) {
            m_p->setPen(QPen(Qt::black, pt(0.6)));
            m_p->drawLine(QPointF(left, m_y), QPointF(m_page.width(), m_y));
        }
        m_y += pt(3);
        for (int i = 0; i < m_doc.totals.size(); ++i) {
            const PrintLine &l = m_doc.totals[i];
            // The last totals line is drawn bold.
            const QFont &f = i == m_doc.totals.size() - 1 ? m_bold : m_text;
            text(QRectF(left, m_y, labelWidth, lineHeight), f, Qt::AlignLeft, l.label);
            text(QRectF(left + labelWidth, m_y, valueWidth, lineHeight), f, Qt::AlignRight, l.value);
            m_y += lineHeight;
        }
    }

public:
    // Public so that renderDocument can set these before run. Both must be set before the first
    // run, because every heading uses them.
    QString m_firmName;
    QDateTime m_printed;

private:
    QPagedPaintDevice &m_device;
    const PrintDocument &m_doc;
    // Held by value, because sizeColumns writes the page widths into it.
    QList<PrintColumn> m_columns;
    // A reference: the rows must outlive the Layout, as they do in renderDocument.
    const QList<PrintRow> &m_rows;
    QPainter *m_p = nullptr;
    double m_pt = 1;
    QRectF m_page;
    QFont m_text, m_bold, m_firm, m_title, m_small;
    double m_rowHeight = 0;
    double m_headerRowHeight = 0;
    double m_footerTop = 0;
    double m_y = 0;
    double m_bodyStart = 0;
    int m_pageNo = 0;
    int m_pageCount = 0;
};

} // namespace

QPageLayout::Orientation suggestedOrientation(const PrintDocument &doc)
{
    if (!doc.grid)
        return QPageLayout::Portrait;
    // For example, 8 visible columns give landscape and 7 give portrait.
    return doc.grid->visibleColumns().size() > kPortraitColumns ? QPageLayout::Landscape : QPageLayout::Portrait;
}

bool renderDocument(QPagedPaintDevice &device, const PrintDocument &doc, QString *error)
{
    // A page without margins (a PDF writer's default) gets the usual 10 mm.
    const QMarginsF margins = device.pageLayout().margins(QPageLayout::Millimeter);
    // Margins are replaced only when all four are under 5 mm; a page with any real margin keeps
    // its own.
    if (margins.left() < 5 && margins.top() < 5 && margins.right() < 5 && margins.bottom() < 5)
        device.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    QList<PrintColumn> columns;
    QList<PrintRow> rows;
    collect(doc, columns, rows);

    Layout layout(device, doc, columns, rows);
    layout.m_firmName = doc.firm.isEmpty() ? QCoreApplication::applicationName() : doc.firm;
    layout.m_printed = doc.printed.isValid() ? doc.printed : services::current().now();
    // The counting pass draws nothing and only returns the number of pages.
    const int pages = layout.run(nullptr, 0);

    QPainter painter;
    // begin fails when the printer or output file cannot be opened; the caller gets a message
    // through error, if it passed one.
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("Yazdırılamadı: yazıcı ya da dosya açılamadı");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The painting pass receives the counted total for the page numbers.
    layout.run(&painter, pages);
    // end can fail after drawing, for example when the pages cannot be completed.
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Yazdırılamadı: sayfalar tamamlanamadı");
        return false;
    }
    return true;
}

PrintResult printDocument(QWidget *dialogParent, const PrintDocument &doc)
{
    PrintResult result;
    // The title, or else the application name, is passed to the print dialog as the document's
    // name.
    const QString name = doc.title.isEmpty() ? QCoreApplication::applicationName() : doc.title;
    const services::PrintOutcome outcome = services::current().printDialog(
        dialogParent, name, suggestedOrientation(doc),
        [&](QPrinter &printer) { return renderDocument(printer, doc, &result.error); });
    switch (outcome) {
    case services::PrintOutcome::Printed:
        result.status = PrintResult::Printed;
        break;
    case services::PrintOutcome::Cancelled:
        result.status = PrintResult::Cancelled;
        break;
    case services::PrintOutcome::Failed:
        result.status = PrintResult::Failed;
        break;
    }
    return result;
}

} // namespace grid
