// Export of a grid to an .xlsx workbook with libxlsxwriter.

#include "datagrid.h"
#include "gridmodel.h"
#include "gridview.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include <xlsxwriter.h>

#include <cstdio>
#include <memory>

namespace grid {

namespace {

// The limit is counted in QChar units, because put cuts the text with QString::left before
// encoding it as UTF-8.
constexpr qsizetype kMaxCellText = 32767; // the longest text a cell can hold

// QColor::rgb() gives 0xAARRGGBB; masking drops the alpha, so the header colour (0x00, 0x40, 0x80)
// becomes 0x004080, the form the format setters take.
uint32_t rgb(const QColor &c) { return static_cast<uint32_t>(c.rgb() & 0xFFFFFF); }

lxw_format *cellFormat(lxw_workbook *wb, Qt::Alignment align, bool wrap)
{
    lxw_format *f = workbook_add_format(wb);
    const Qt::Alignment h = align & Qt::AlignHorizontal_Mask;
    // Only the horizontal bits decide: right wins over centre, and anything else (including
    // justify) falls back to left.
    format_set_align(f, h & Qt::AlignRight ? LXW_ALIGN_RIGHT : (h & Qt::AlignHCenter ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT));
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (wrap)
        format_set_text_wrap(f);
    return f;
}

// A workbook still open when saveXlsx leaves early is closed by this deleter, so the library's
// handle is released on every failure path.
struct WorkbookCloser {
    void operator()(lxw_workbook *wb) const { workbook_close(wb); }
};

} // namespace

ExportResult DataGrid::saveXlsx(const QString &path) const
{
    ExportResult result;
    result.path = path;
    auto fail = [&result](const QString &why) {
        result.status = ExportResult::Failed;
        result.error = why;
        return result;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("No file name"));

    const QList<int> cols = visibleColumns();
    const QHeaderView *header = m_view->horizontalHeader();

    // Written beside the target and moved over it only when complete, so a failed export
    // leaves no half-written workbook and keeps an existing file.
    const QString partial = path + QStringLiteral(".part");
    const QByteArray fileName = QFile::encodeName(partial);
    // Declared before `book`, so it is destroyed after it: the workbook is first closed (written
    // out), then the .part file is removed. After a successful rename the .part name no longer
    // exists and the remove has nothing to delete.
    struct Cleanup {
        QString file;
        ~Cleanup() { QFile::remove(file); }
    } cleanup{partial};
    std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new(fileName.constData()));
    if (!book)
        return fail(QStringLiteral("Cannot create the workbook"));
    lxw_workbook *wb = book.get();
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sayfa1");
    if (!ws)
        return fail(QStringLiteral("Cannot create the worksheet"));

    lxw_format *headerFmt = workbook_add_format(wb);
    format_set_bold(headerFmt);
    format_set_bg_color(headerFmt, rgb(m_styles.header));
    format_set_font_color(headerFmt, rgb(m_styles.headerText));
    format_set_align(headerFmt, LXW_ALIGN_CENTER);
    format_set_align(headerFmt, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(headerFmt);
    format_set_border(headerFmt, LXW_BORDER_THIN);
    lxw_format *groupFmt = workbook_add_format(wb);
    format_set_bold(groupFmt);
    format_set_bg_color(groupFmt, rgb(m_styles.group));
    QList<lxw_format *> cellFmts;
    QList<lxw_format *> sumFmts;
    // Each visible column gets two formats, one for data cells (wrapping as the column does) and
    // one bold, group-filled format for group footers and the grid footer; both lists are indexed
    // by the position in `cols`, not by the model column.
    for (int c : cols) {
        const Column &col = m_model->column(c);
        cellFmts << cellFormat(wb, col.alignment(), col.kind.wordWrap);
        lxw_format *sum = cellFormat(wb, col.alignment(), false);
        format_set_bold(sum);
        format_set_bg_color(sum, rgb(m_styles.group));
        sumFmts << sum;
    }

    lxw_error err = LXW_NO_ERROR;
    // After the first write error every later put does nothing, so `err` keeps the first failure
    // for the message. Empty text is written as a blank cell only when there is a format, so fills
    // and borders still show; with no format the cell is skipped.
    auto put = [&](lxw_row_t row, int i, const QString &text, lxw_format *fmt) {
        if (err != LXW_NO_ERROR)
            return;
        if (text.isEmpty()) {
            if (fmt)
                err = worksheet_write_blank(ws, row, static_cast<lxw_col_t>(i), fmt);
            return;
        }
        err = worksheet_write_string(ws, row, static_cast<lxw_col_t>(i), text.left(kMaxCellText).toUtf8().constData(), fmt);
    };

    for (int i = 0; i < cols.size(); ++i) {
        const int c = cols[i];
        // Widths come in pixels from the header's current section sizes, so the sheet matches the
        // column widths on screen.
        worksheet_set_column_pixels(ws, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                                    static_cast<uint32_t>(qMax(8, header->sectionSize(c))), nullptr);
        put(0, i, m_model->column(c).headerText(), headerFmt);
    }
    // Freezing one row keeps the header row visible while scrolling the sheet.
    worksheet_freeze_panes(ws, 1, 0);

    lxw_row_t row = 1;
    bool tooMany = false;
    const int groupColumn = m_model->groupColumn();
    // A grouped grid labels each group row as "<column header>: <group text>", e.g. "Şehir:
    // Ankara".
    const QString groupCaption = groupColumn >= 0 ? m_model->column(groupColumn).headerText() + QStringLiteral(": ")
                                                  : QString();
    m_model->forEachExportRow([&](GridModel::RowKind kind, int index) {
        if (err != LXW_NO_ERROR || tooMany)
            return;
        // The check comes before writing, so the row that would pass the sheet's limit is never
        // started; the callback then ignores the remaining rows.
        if (row >= LXW_ROW_MAX) {
            tooMany = true;
            return;
        }
        switch (kind) {
        case GridModel::RowKind::Data:
            for (int i = 0; i < cols.size(); ++i)
                put(row, i, m_model->cellText(index, cols[i]), cellFmts[i]);
            break;
        case GridModel::RowKind::GroupHeader:
            // Only the first column holds the caption; the other cells are written blank in the
            // group format so the fill spans the whole row.
            put(row, 0, groupCaption + m_model->groupText(index), groupFmt);
            for (int i = 1; i < cols.size(); ++i)
                put(row, i, QString(), groupFmt);
            break;
        case GridModel::RowKind::GroupFooter:
            for (int i = 0; i < cols.size(); ++i)
                put(row, i, m_model->groupSummaryText(index, cols[i]), sumFmts[i]);
            break;
        }
        ++row;
    });
    // The footer row is written only when the grid shows a footer and at least one visible column
    // has summary text, and it needs its own row-limit check.
    if (!tooMany && err == LXW_NO_ERROR && m_options.footer) {
        bool any = false;
        for (int c : cols)
            any = any || !m_model->summaryText(c).isEmpty();
        if (any) {
            if (row >= LXW_ROW_MAX)
                tooMany = true;
            else
                for (int i = 0; i < cols.size(); ++i)
                    put(row, i, m_model->summaryText(cols[i]), sumFmts[i]);
        }
    }
    if (tooMany)
        return fail(QStringLiteral("Too many rows for one worksheet"));
    if (err != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(err)));

    // release() stops the deleter from closing a second time; a close error (the file is only
    // written here) still fails the export and leaves the .part file for Cleanup to delete.
    const lxw_error closed = workbook_close(book.release());
    if (closed != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(closed)));
    // The finished workbook replaces the target only now, after a successful close.
    if (std::rename(fileName.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("Cannot write %1").arg(path));
    result.status = ExportResult::Written;
    return result;
}

} // namespace grid
