#pragma once
// Reading an order list: pasted text, a CSV file or an .xlsx workbook with one line per part, a
// code (stock code, OEM number or barcode) and a quantity. No Qt Widgets, no I/O but the file.

#include <QByteArray>
#include <QList>
#include <QString>

namespace siparis {

// One line of the list as read. A line whose quantity cannot be read keeps the text it had.
struct ListeSatiri {
    int satirNo = 0;      // 1-based line (text) or row (sheet) number in the source
    QString kod;          // as written, trimmed
    QString miktarYazisi; // the quantity as written, trimmed ("" when the line has none)
    double miktar = 0;    // the quantity read ("2", "2,5", "1.000", "1.000,5" ...)
    bool miktarGecerli = false; // a number greater than 0 (not NaN, not infinite)
};

struct OkunanListe {
    QList<ListeSatiri> satirlar; // in source order; blank lines, a header row and titles above it left out
    bool baslikVardi = false;    // a header row was found ("Kod;Miktar", "Stok Kodu\tAdet" ...), in the
                                 // first non-blank line or below a title of one or two cells
};

// Thrown for a file that cannot be read at all (not a zip, no first sheet, broken XML ...).
struct ListeHatasi {
    QString mesaj; // Turkish, shown to the user as it is
};

// Columns: with a header row, the code and quantity columns are found by their names ("Kod",
// "Stok Kodu", "OEM", "Barkod" ...; "Miktar", "Adet" ...); without one, the first column is the
// code and the second the quantity.
// Text: tab, semicolon or comma separated (the separator is guessed from the lines), a header
// row or none, quoted fields, Turkish decimal commas. A line with only a code has no quantity.
OkunanListe MetniOku(const QString &metin);
// CSV file bytes: UTF-8 (with or without BOM), UTF-16 (with a BOM, or every other byte zero),
// else Windows-1254.
OkunanListe CsvOku(const QByteArray &bayt);
// .xlsx bytes: the first sheet's cells (shared strings, inline strings, numbers), columns as
// above. Throws ListeHatasi.
OkunanListe XlsxOku(const QByteArray &bayt);
// By the file's name or first bytes (.xlsx, else text/CSV); throws ListeHatasi when the file
// cannot be opened, is larger than 64 MB, or is an old-format or password-protected workbook.
OkunanListe DosyaOku(const QString &yol);

// A quantity as a person writes it: "2", "2,5", "2.5", "1.000", "1.000,5", "1,000.5", "1 000".
// With both a dot and a comma the last one is the decimal point; a single comma is a decimal
// comma; a single dot is a thousands dot when exactly three digits follow it and 1-3 digits (not
// starting with 0) precede it, else a decimal point; several of the same are thousands
// separators in groups of three. Blanks and a unit after the number ("2 adet", "3 ad.", "4 pcs")
// are ignored; a sign is allowed. False for anything else
// (text, "1e3", "inf", empty); the caller decides about zero and negatives.
bool MiktarOku(const QString &yazi, double &miktar);

// The lines that could not go to the cart, written back as an .xlsx sheet with the columns
// "Satır", "Kod", "Miktar", "Sonuç"; throws ListeHatasi when the file cannot be written.
struct HataliSatir {
    int satirNo = 0;
    QString kod;
    QString miktarYazisi;
    QString sonuc;
};
void HatalilariXlsxYaz(const QString &yol, const QList<HataliSatir> &satirlar);

} // namespace siparis
