#pragma once
// Generated PDF documents (reports, card-payment receipts): a title, header lines and tables,
// laid out on A4 pages with page numbers.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace server {

struct PdfTablo {
    QString baslik;                 // caption above the table, may be empty
    QStringList sutunlar;           // column headers
    std::vector<int> agirliklar;    // relative column widths, one per column
    std::vector<bool> sagaYasli;    // right-aligned columns (numbers), one per column
    std::vector<QStringList> satirlar;
    QStringList toplam;             // a bold last row, empty for none
};

struct PdfBelge {
    QString baslik;
    QStringList ustBilgi; // lines under the title
    std::vector<PdfTablo> tablolar;
    QStringList altBilgi; // lines after the tables
    bool yatay = false;   // landscape pages
};

// Renders the document; the bytes are a complete PDF file.
QByteArray pdfYaz(const PdfBelge &belge);

} // namespace server
