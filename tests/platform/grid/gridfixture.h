/*
 * Test fixtures for the grid: a plain row record, the eight-field cart schema, a loader that
 * pushes records through the dataset's bulk-load interface, four sample rows, the columns a cart
 * screen declares over those fields, and a reader for the cells of an exported workbook. Data goes
 * from Line through load into a ClientDataSet, and the integer indices in load must follow the
 * order of cartFields. readSheet runs the external unzip program twice: it reads the shared
 * strings first, because sheet cells of type "s" only hold an index into that table.
 */
#pragma once
// Small cart-like datasets and the column table a cart screen would declare.

#include "platform/dataset/clientdataset.h"
#include "platform/grid/column.h"

#include <QList>
#include <QProcess>
#include <QXmlStreamReader>

namespace gridtest {

// One sample row, in the order of cartFields. A null satici, not an empty one, is what load writes
// as a null SATICIADI.
struct Line {
    int sirano;
    int sec;
    QString barkod;
    QString adi;
    double miktar;
    double nettutar;
    int durum;
    QString satici;
};

// The position of each definition is the index load writes with, so reordering these means
// changing the integer indices in load as well.
inline QList<data::FieldDef> cartFields()
{
    using data::FieldType;
    return {
        {QStringLiteral("SIRANO"), FieldType::Int32, 0, false},
        {QStringLiteral("SEC"), FieldType::Int32, 0, false},
        {QStringLiteral("BARKOD"), FieldType::WideString, 30, false},
        {QStringLiteral("STOKADI"), FieldType::WideString, 60, false},
        {QStringLiteral("MIKTAR"), FieldType::Double, 0, false},
        {QStringLiteral("NETTUTAR"), FieldType::Double, 0, false},
        {QStringLiteral("DURUM"), FieldType::Int32, 0, false},
        {QStringLiteral("SATICIADI"), FieldType::WideString, 40, false},
    };
}

// Replaces the dataset's content the way a load from the server does.
inline void load(data::ClientDataSet &ds, const QList<Line> &lines)
{
    // ReplaceFields puts the schema given next in place of whatever the dataset held, so the
    // dataset needs no fields defined beforehand.
    auto loader = ds.beginLoad(data::ClientDataSet::LoadMode::ReplaceFields);
    loader->setFields(cartFields());
    for (const Line &l : lines) {
        loader->beginRow();
        loader->integer(0, l.sirano);
        loader->integer(1, l.sec);
        // The loader takes UTF-16 code units and a count of code units, which is what
        // QString::size() gives, so text outside the Basic Multilingual Plane keeps its full
        // length.
        loader->text(2, reinterpret_cast<const char16_t *>(l.barkod.utf16()), size_t(l.barkod.size()));
        loader->text(3, reinterpret_cast<const char16_t *>(l.adi.utf16()), size_t(l.adi.size()));
        loader->real(4, l.miktar);
        loader->real(5, l.nettutar);
        loader->integer(6, l.durum);
        // Only a default-constructed QString gives a null field; an empty but non-null string is
        // written as empty text. Sample row 14 uses QString(), so its seller is null.
        if (l.satici.isNull())
            loader->null(7);
        else
            loader->text(7, reinterpret_cast<const char16_t *>(l.satici.utf16()), size_t(l.satici.size()));
        loader->endRow();
    }
    loader->finish();
    // Set after finish, on the field this load created. Under the Turkish locale the tests use,
    // 1234.5 shows as "1.234,50".
    ds.FieldByName(QStringLiteral("NETTUTAR")).SetDisplayFormat(QStringLiteral("#,###,##0.00"));
}

// Dataset rows 0 to 3 have SIRANO 11 to 14. Sellers: AHMET on rows 0 and 2, MEHMET on row 1, null
// on row 3. MIKTAR 2, 1, 4, 3 sums to 10; NETTUTAR sums to 1344.65. DURUM 5 on row 3 has no entry
// in the DURUM state picture of cartColumns.
inline QList<Line> sampleLines()
{
    return {
        {11, 1, QStringLiteral("FR-100"), QStringLiteral("Fren balatası"), 2, 1234.5, 1, QStringLiteral("AHMET")},
        {12, 0, QStringLiteral("YG-200"), QStringLiteral("Yağ filtresi"), 1, 99.9, 0, QStringLiteral("MEHMET")},
        {13, 1, QStringLiteral("SN-300"), QStringLiteral("Şanzıman yağı"), 4, 10, 3, QStringLiteral("AHMET")},
        {14, 0, QStringLiteral("İS-400"), QStringLiteral("İşık ampulü"), 3, 0.25, 5, QString()},
    };
}

// SIRANO is hidden and out of the chooser; SATICIADI is hidden but can be chosen. Each
// statePicture entry pairs a field value with an image index and a caption. The weights are what
// applyWeights shares the width by, and weight 0 takes no share.
inline QList<grid::Column> cartColumns()
{
    return {
        {.name = QStringLiteral("colSEC"), .field = QStringLiteral("SEC"), .caption = QStringLiteral("Seç"),
         .weight = 1, .width = 74, .chooser = false, .searchable = false, .kind = grid::checkBox(1, 0)},
        {.field = QStringLiteral("SIRANO"), .weight = 0, .visible = false, .chooser = false},
        {.field = QStringLiteral("BARKOD"), .caption = QStringLiteral("Barkod"), .weight = 2, .width = 196},
        {.field = QStringLiteral("STOKADI"), .caption = QStringLiteral("Stok Açıklama"), .weight = 3, .width = 291,
         .kind = grid::wrappedText()},
        {.field = QStringLiteral("MIKTAR"), .caption = QStringLiteral("Miktar"), .weight = 1, .kind = grid::number()},
        {.field = QStringLiteral("NETTUTAR"), .caption = QStringLiteral("Net Tutar"), .weight = 1,
         .kind = grid::number()},
        {.field = QStringLiteral("DURUM"), .caption = QStringLiteral("Durum"), .weight = 1, .width = 74,
         .kind = grid::statePicture(grid::Images(), {{0, 4, QStringLiteral("Yok")}, {1, 0, QStringLiteral("Var")},
                                                    {3, 2, QStringLiteral("Yolda")}})},
        {.field = QStringLiteral("SATICIADI"), .caption = QStringLiteral("Satıcı"), .weight = 0, .visible = false},
    };
}

// The cells of the first worksheet of an .xlsx file as text, row by row (through unzip).
inline QList<QStringList> readSheet(const QString &file, QString *error = nullptr)
{
    // unzip -p writes one archive member to standard output. A timeout of 30 s or a non-zero exit
    // gives empty bytes, and the XML reader then yields nothing. If both members fail, the second
    // message overwrites the first.
    auto unzip = [&](const char *member) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(member)});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            if (error)
                *error = QStringLiteral("unzip failed for %1: %2").arg(QString::fromLatin1(member),
                                                                        QString::fromLocal8Bit(p.readAllStandardError()));
            return QByteArray();
        }
        return p.readAllStandardOutput();
    };
    // Shared strings are indexed in the order their si elements appear.
    QStringList shared;
    QXmlStreamReader strings(unzip("xl/sharedStrings.xml"));
    QString current;
    bool inItem = false;
    while (!strings.atEnd()) {
        strings.readNext();
        // An si can hold several t runs, for example rich text; they are joined into one string.
        // The inItem flag keeps t elements outside an si from being collected.
        if (strings.isStartElement() && strings.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (inItem && strings.isStartElement() && strings.name() == QLatin1String("t")) {
            current += strings.readElementText();
        } else if (strings.isEndElement() && strings.name() == QLatin1String("si")) {
            inItem = false;
            shared << current;
        }
    }
    QList<QStringList> rows;
    QXmlStreamReader sheet(unzip("xl/worksheets/sheet1.xml"));
    QString type;
    int column = 0;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("row")) {
            rows << QStringList();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            // A t of "s" marks a shared-string index. Any other type keeps the raw value text.
            type = sheet.attributes().value(QLatin1String("t")).toString();
            const QString ref = sheet.attributes().value(QLatin1String("r")).toString();
            // Turns the letters of a reference such as "B3" into a zero-based column index. "B3"
            // gives 2, which becomes 1 after the decrement. "AA7" gives 1 × 26 + 1 = 27, which
            // becomes 26. Only upper-case letters map this way.
            column = 0;
            for (QChar ch : ref) {
                if (!ch.isLetter())
                    break;
                column = column * 26 + (ch.unicode() - 'A' + 1);
            }
            --column;
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v") && !rows.isEmpty()) {
            const QString v = sheet.readElementText();
            QStringList &row = rows.last();
            while (row.size() <= column)
                row << QString();
            // QList::value returns an empty string for an index outside the table.
            row[column] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    return rows;
}

} // namespace gridtest
