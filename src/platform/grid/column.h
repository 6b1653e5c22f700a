#pragma once
// Column declarations of a data grid: a screen lists its columns as a table of these and binds a
// dataset; everything else (drawing, sizing, filtering, export) follows from the declarations.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVariant>

#include <concepts>
#include <functional>
#include <optional>

class QPainter;

namespace data {
class ClientDataSet;
}

namespace grid {

// What a cell shows.
enum class Display {
    Text,         // the field's display text; optionally word-wrapped, vertically centred
    Number,       // the field's display text (its display format), right-aligned
    StatePicture, // value → picture of an image list, centred, no text
    CheckBox,     // a check box, ticked for the checked value
    Label,        // text centred both ways, word-wrapped
    Memo,         // multi-line text from the top, word-wrapped
    Picture,      // an image decoded from the field's bytes, scaled to fit
    Custom,       // drawn by a callback
};

// Picture number → picture (an image list). An index without a picture gives a null pixmap.
using Images = std::function<QPixmap(int index)>;

// One value of a state-picture column: the picture it shows and its description, which is the
// cell's text for screen readers, the header filter and the export.
struct ValuePicture {
    QVariant value{};
    int picture = -1;
    QString description{};
};

// What a custom-drawn cell gets: the row's values, where to draw and how the row looks.
struct CellContext {
    const data::ClientDataSet *dataSet = nullptr;
    int row = -1;       // dataset row
    int visualRow = -1; // row of the view (even/odd striping uses it)
    QRect rect{};
    bool selected = false;
    QColor background{}; // the colour the row has (selection, even or odd row)
    QColor textColor{};
    QFont font{};

    bool isNull(const QString &field) const;       // also true for an unknown field
    QVariant value(const QString &field) const;    // invalid for null or unknown
    double number(const QString &field) const;     // 0 for null or unknown
    QString text(const QString &field) const;      // the value as text, empty for null
    QString displayText(const QString &field) const; // with the field's display format
};
using CellPainter = std::function<void(QPainter &, const CellContext &)>;
using CellText = std::function<QString(const CellContext &)>;

// The display kind of a column with its settings; made by the functions below.
struct Kind {
    Display display = Display::Text;
    bool wordWrap = false;
    Images images{};
    QList<ValuePicture> pictures{};
    int defaultPicture = -1; // shown for values not in the list; -1: nothing
    QVariant checkedValue{};
    QVariant uncheckedValue{};
    CellPainter paint{};
    CellText text{};
};

Kind text();
Kind wrappedText(); // word-wrapped, vertically centred
Kind number();
Kind label();
Kind memo();
Kind picture();
Kind statePicture(Images images, QList<ValuePicture> pictures, int defaultPicture = -1);
Kind checkBox(QVariant checked = 1, QVariant unchecked = 0);
// text gives the cell's text for screen readers, search, filter and export.
Kind custom(CellPainter paint, CellText text = {});

// Any image list with pixmap(int) (for example the program's widgets::ImageList); the list
// must outlive the grid.
template <class List>
    requires requires(const List &l) {
        { l.pixmap(0) } -> std::convertible_to<QPixmap>;
    }
Kind statePicture(const List &list, QList<ValuePicture> pictures, int defaultPicture = -1)
{
    return statePicture(Images([&list](int i) { return QPixmap(list.pixmap(i)); }), std::move(pictures),
                        defaultPicture);
}

struct Column {
    QString name{};        // object name (e.g. cxGridDBTableView1SEC); a key for lookups
    QString field{};       // bound field; empty for a drawn column
    QString caption{};     // header text; empty: the field name
    int weight = 1;        // share of the width in the weighted layout (the old Tag)
    int width = 0;         // start width in pixels; 0: the grid's default
    bool visible = true;
    bool chooser = true;   // offered in the header's column menu
    bool focusable = true;
    bool filterable = true; // has a filter button in the header
    bool searchable = true; // takes part in incremental search
    Qt::Alignment align{}; // none: the kind's default
    Kind kind{};

    QString headerText() const { return caption.isEmpty() ? field : caption; }
    Qt::Alignment alignment() const; // align, or the kind's default
};

enum class SummaryKind { Count, Sum };

// A summary shown in the footer (or a group footer) under a column.
struct Summary {
    QString column{};     // key of the column it stands under (name, field or caption)
    SummaryKind kind = SummaryKind::Sum;
    QString field{};      // summed field; empty: the column's field
    QString format{};     // number format of a sum; empty: the field's display format
};

// The weighted layout: unit = (gridWidth − 30) ÷ sum of the weights, truncated; each column gets
// weight × unit. Nothing when the weights sum to 0 or less (the caller keeps its widths).
std::optional<QList<int>> weightedWidths(int gridWidth, const QList<int> &weights);

// The file an export writes for a chosen name: .xlsx content gets the .xlsx extension.
QString xlsxFileName(const QString &chosen);

} // namespace grid
