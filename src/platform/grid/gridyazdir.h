#pragma once
// Printing a screen's list as a document: the firm's header on every page (firm, title, account,
// print date), optional summary lines, the grid's visible columns in screen order with their
// display texts and the rows as the grid shows them (sorted, filtered, groups expanded), split
// across pages under a repeated header row, the grid's footer, a totals block and
// "Sayfa 1 / 3" at the foot of every page.

#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace grid {

class DataGrid;

struct PrintLine {
    QString label{};
    QString value{};
};

struct PrintDocument {
    QString firm{};        // first line of every page; empty: the application's name
    QString accountCode{}; // the account line is left out when code and name are empty
    QString accountName{};
    QString title{};       // the document's title, e.g. "Sepet"
    QDateTime printed{};   // print date; invalid: the services' clock
    QList<PrintLine> summary{}; // label/value lines on the first page, above the list
    QString warning{};          // printed in red under the summary
    const DataGrid *grid = nullptr; // the list; none: summary and totals only
    // Rows of the grid to print; none: every row it shows. With a filter the grid's footer
    // (which sums all rows) is left out.
    std::function<bool(int dataSetRow)> rows{};
    QList<PrintLine> totals{}; // the totals block under the list; the last line bold
};

// Landscape when the grid shows more than a portrait page holds at a readable size.
QPageLayout::Orientation suggestedOrientation(const PrintDocument &doc);

// Renders the document onto a printer or a PDF writer in the device's page layout. False (with
// the reason in `error`) when painting could not start.
bool renderDocument(QPagedPaintDevice &device, const PrintDocument &doc, QString *error = nullptr);

struct PrintResult {
    enum Status { Printed, Cancelled, Failed };
    Status status = Cancelled;
    QString error{};
};

// Through the print dialog of the services seam (a printer or a PDF file), with the suggested
// orientation preset. Shows no message itself.
PrintResult printDocument(QWidget *dialogParent, const PrintDocument &doc);

} // namespace grid
