/*
 * Implements the column declarations: CellContext field lookups, factory functions for each
 * display Kind, default alignments, the weighted width layout, the export file naming and a preset
 * of view options. Every CellContext accessor looks its field up by name on each call and returns
 * an empty or zero result when the dataset is missing or inactive or the field is unknown.
 */
#include "column.h"
#include "options.h"

#include "platform/dataset/clientdataset.h"

#include <QFileInfo>

#include <limits>

namespace grid {

namespace {

// Gives -1 for a missing or inactive dataset or an empty name, so callers treat all of these like
// an unknown field.
int fieldIndex(const data::ClientDataSet *ds, const QString &field)
{
    if (!ds || !ds->Active() || field.isEmpty())
        return -1;
    return ds->FieldIndex(field);
}

} // namespace

bool CellContext::isNull(const QString &field) const
{
    const int col = fieldIndex(dataSet, field);
    // An unknown field counts as null, so custom painters can test isNull alone before reading.
    return col < 0 || dataSet->isNull(row, col);
}

QVariant CellContext::value(const QString &field) const
{
    const int col = fieldIndex(dataSet, field);
    return col < 0 ? QVariant() : dataSet->value(row, col);
}

double CellContext::number(const QString &field) const
{
    const int col = fieldIndex(dataSet, field);
    return col < 0 ? 0.0 : dataSet->realValue(row, col);
}

QString CellContext::text(const QString &field) const
{
    const int col = fieldIndex(dataSet, field);
    return col < 0 ? QString() : dataSet->textValue(row, col);
}

QString CellContext::displayText(const QString &field) const
{
    const int col = fieldIndex(dataSet, field);
    return col < 0 ? QString() : dataSet->displayText(row, col);
}

namespace {

Kind kindOf(Display display, bool wordWrap)
{
    Kind k;
    k.display = display;
    k.wordWrap = wordWrap;
    return k;
}

} // namespace

// The default Kind is plain, unwrapped text.
Kind text() { return {}; }
Kind wrappedText() { return kindOf(Display::Text, true); }
Kind number() { return kindOf(Display::Number, false); }
Kind label() { return kindOf(Display::Label, true); }
Kind memo() { return kindOf(Display::Memo, true); }
Kind picture() { return kindOf(Display::Picture, false); }

// Kinds that show pictures or check boxes build their Kind field by field, because they carry
// settings that kindOf does not take.
Kind statePicture(Images images, QList<ValuePicture> pictures, int defaultPicture)
{
    Kind k;
    k.display = Display::StatePicture;
    k.images = std::move(images);
    k.pictures = std::move(pictures);
    k.defaultPicture = defaultPicture;
    return k;
}

Kind checkBox(QVariant checked, QVariant unchecked)
{
    Kind k;
    k.display = Display::CheckBox;
    k.checkedValue = std::move(checked);
    k.uncheckedValue = std::move(unchecked);
    return k;
}

Kind custom(CellPainter paint, CellText text)
{
    Kind k;
    k.display = Display::Custom;
    k.paint = std::move(paint);
    k.text = std::move(text);
    return k;
}

// An explicitly set align always wins. Otherwise Number right-aligns, the picture, check box and
// label kinds centre, Memo starts top-left, and Text and Custom fall through to left and
// vertically centred.
Qt::Alignment Column::alignment() const
{
    if (align != Qt::Alignment())
        return align;
    switch (kind.display) {
    case Display::Number:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Display::Label:
    case Display::StatePicture:
    case Display::CheckBox:
    case Display::Picture:
        return Qt::AlignCenter;
    case Display::Memo:
        return Qt::AlignLeft | Qt::AlignTop;
    case Display::Text:
    case Display::Custom:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

std::optional<QList<int>> weightedWidths(int gridWidth, const QList<int> &weights)
{
    qint64 sum = 0;
    for (int w : weights)
        sum += qMax(0, w);
    if (sum <= 0)
        return std::nullopt;
    // With grid width 330 and weights 1, 2 and 0, the sum is 3 and unit = 300 / 3 = 100, giving
    // 100, 200 and 0. Negative weights count as 0, a grid narrower than 30 gives unit 0, and
    // results are capped at INT_MAX.
    const qint64 unit = qMax<qint64>(0, (gridWidth - 30) / sum);
    QList<int> widths;
    widths.reserve(weights.size());
    for (int w : weights)
        widths << static_cast<int>(qMin<qint64>(qMax(0, w) * unit, std::numeric_limits<int>::max()));
    return widths;
}

// "a." becomes "a.xlsx"; "a.xls" and "a.XLSM" become "a.xlsx"; "a.csv" and "a" become "a.csv.xlsx"
// and "a.xlsx". An empty choice stays empty.
QString xlsxFileName(const QString &chosen)
{
    if (chosen.isEmpty())
        return {};
    if (chosen.endsWith(QLatin1Char('.')))
        return chosen + QStringLiteral("xlsx");
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    if (suffix.startsWith(QLatin1String("xls"), Qt::CaseInsensitive))
        return chosen.left(chosen.size() - suffix.size()) + QStringLiteral("xlsx");
    return chosen + QStringLiteral(".xlsx");
}

// Preset for grids whose rows are pictures: no header, search, filter buttons, column chooser,
// sorting, row indicator or grid lines, a fixed row height and per-pixel scrolling.
ViewOptions ViewOptions::pictureRows()
{
    ViewOptions o;
    o.incrementalSearch = false;
    o.headerVisible = false;
    o.rowHeight = 405;
    o.filterButtons = false;
    o.columnChooser = false;
    o.sorting = false;
    o.indicatorWidth = 0;
    o.gridLines = false;
    o.smoothScroll = true;
    return o;
}

} // namespace grid
