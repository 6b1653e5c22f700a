/*
 * Draws the program's built-in pictures with QPainter at the size asked for: a hexagon emblem
 * shared by the logo and the banner, a placeholder for parts without photos, a login background,
 * and scaled photos. Text is sized by stepping a bold program font down until it fits the width
 * left beside the emblem. Only the logo is kept in QPixmapCache, so later calls for the same size
 * return the stored pixmap. Image lists are built by rendering each Icon through iconPixmap at a
 * fixed square size. Stock-state codes go through one table that gives both a list index and a
 * picture.
 */
#include "platform/widgets/pictures.h"

#include "platform/widgets/drawing.h"
#include "platform/widgets/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QtMath>

#include <algorithm>
#include <initializer_list>

namespace widgets {

using namespace drawing;

namespace {

// The hexagon nut of the logo and the banner, with a "K" cut into it.
void emblem(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    const qreal radius = std::min(r.width(), r.height()) / 2.0;
    QPolygonF hex;
    // Six vertices 60° apart start at -90°, which is straight up in Qt's y-down coordinates, so
    // the hexagon has a point at the top.
    for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(60.0 * i - 90.0);
        hex << QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
    }
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, colors::sapphireLight);
    g.setColorAt(1, colors::sapphireDark);
    // Widths scale with the radius so the emblem keeps its proportions at any size; for example,
    // radius 36 gives a 1.8-pixel outline and a 5.04-pixel letter stroke.
    p.setPen(QPen(colors::sapphireDark, radius * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPolygon(hex);
    p.setPen(QPen(QColor(255, 255, 255, 200), radius * 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius * 0.66, radius * 0.66);
    // k is the half-height of the letter: the stem runs from c.y()-k to c.y()+k left of centre,
    // and the two diagonal strokes meet near its middle.
    const qreal k = radius * 0.36;
    p.setPen(QPen(white, radius * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(c.x() - k * 0.55, c.y() - k), QPointF(c.x() - k * 0.55, c.y() + k));
    p.drawLine(QPointF(c.x() + k * 0.7, c.y() - k), QPointF(c.x() - k * 0.45, c.y() + k * 0.05));
    p.drawLine(QPointF(c.x() - k * 0.2, c.y() - k * 0.15), QPointF(c.x() + k * 0.75, c.y() + k));
}

// Largest pixel size (not above `start`) at which `text` fits into `width`.
QFont fitted(QFont font, const QString &text, qreal width, int start)
{
    // Steps down one pixel at a time and returns the first size whose advance fits. If nothing
    // above 6 fits, or start is 6 or less, size 6 is returned even when the text is still too
    // wide.
    for (int px = start; px > 6; --px) {
        font.setPixelSize(px);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return font;
    }
    font.setPixelSize(6);
    return font;
}

} // namespace

QIcon programIcon()
{
    // A resource that cannot be read gives an empty QIcon rather than a partly filled one.
    QSvgRenderer svg(QStringLiteral(":/kolvex/kolvex.svg"));
    QIcon result;
    if (!svg.isValid())
        return result;
    // Physical sizes: a window at scale 2 picks the 64-pixel picture for its 32-pixel icon.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Each size is rendered from the vector source instead of scaling one bitmap.
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        antialias(p);
        svg.render(&p);
        p.end();
        result.addPixmap(pm);
    }
    return result;
}

QImage fittedImage(const QImage &photo, QSize box, qreal dpr)
{
    // A null photo or an empty box gives a null image, and fittedPhoto then gives a null pixmap.
    if (photo.isNull() || box.isEmpty())
        return {};
    QSize shown = photo.size();
    // Only a photo that is too large is shrunk; a small one keeps its own size. expandedTo keeps
    // each side at least 1, so the ratio below never divides by zero: a 4000×10 photo in a 200×200
    // box scales to 200×0 and becomes 200×1.
    if (shown.width() > box.width() || shown.height() > box.height())
        shown = shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // A dpr below 1 counts as 1. Example: a 1000×800 photo, a 200×200 box and dpr 2 give shown
    // 200×160 and physical 400×320, so the photo is smoothly scaled to 400×320.
    const QSize physical = (QSizeF(shown) * std::max<qreal>(dpr, 1.0)).toSize();
    QImage image = photo.width() > physical.width() || photo.height() > physical.height()
                       ? photo.scaled(physical, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : photo;
    // The ratio is the real width over the shown width, so an unscaled photo still lays out at the
    // shown size: a 300×240 photo in the example box stays 300×240 and gets ratio 300/200 = 1.5.
    image.setDevicePixelRatio(qreal(image.width()) / shown.width());
    return image;
}

QPixmap fittedPhoto(const QImage &photo, QSize box, qreal dpr)
{
    return QPixmap::fromImage(fittedImage(photo, box, dpr));
}

QPixmap logo(QSize size)
{
    // Looked up by a key built from "logo" and the size. If the cache has evicted the entry, the
    // logo is drawn again and reinserted.
    const QString key = cacheKey("logo", 0, size);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = canvas(size);
    QPainter p(&pm);
    antialias(p);
    const qreal h = size.height();
    const qreal w = size.width();
    // The emblem's side is 78% of the height unless that exceeds 36% of the width. At the default
    // 230×100 this is min(78, 82.8) = 78, placed 6.9 pixels from the left and centred vertically.
    const qreal side = std::min(h * 0.78, w * 0.36);
    const QRectF mark(w * 0.03, (h - side) / 2.0, side, side);
    emblem(p, mark);
    // At 230×100 the text runs from 6.9 + 78 + 9.36 = 94.26 to 223.1, which leaves about 128.8
    // pixels of width.
    const qreal textLeft = mark.right() + side * 0.12;
    const qreal textWidth = w - textLeft - w * 0.03;
    const QString name = QStringLiteral("KOLVEX");
    const QString line = QStringLiteral("Otomotiv B2B");
    // The name starts at up to 42% of the height and shrinks until it fits. The second line starts
    // at half of the name's final pixel size, so it is at most half as large.
    QFont big = fitted(programFontPx(0, true), name, textWidth, int(h * 0.42));
    QFont small = fitted(programFontPx(0, true), line, textWidth, int(big.pixelSize() * 0.5));
    const QFontMetricsF bm(big), sm(small);
    // block is the height of both lines: the name's ascent, part of its descent, and the second
    // line's full height. The name's baseline is chosen so that this block is centred vertically.
    const qreal block = bm.ascent() + bm.descent() * 0.3 + sm.height();
    qreal y = (h - block) / 2.0 + bm.ascent();
    p.setFont(big);
    p.setPen(colors::sapphire);
    p.drawText(QPointF(textLeft, y), name);
    const qreal nameWidth = bm.horizontalAdvance(name);
    p.setPen(QPen(colors::sapphireLight, std::max(1.0, h * 0.025)));
    // The rule sits half the name's descent below its baseline and is as wide as the name. The
    // second line is then right-aligned to the name's end, or starts at textLeft when it is wider
    // than the name.
    const qreal ruleY = y + bm.descent() * 0.5;
    p.drawLine(QPointF(textLeft + 1, ruleY), QPointF(textLeft + nameWidth, ruleY));
    y = ruleY + sm.ascent() + bm.descent() * 0.4;
    p.setFont(small);
    p.setPen(colors::legendText);
    const qreal lineWidth = sm.horizontalAdvance(line);
    p.drawText(QPointF(textLeft + std::max<qreal>(0, nameWidth - lineWidth), y), line);
    p.end();
    QPixmapCache::insert(key, pm);
    return pm;
}

QPixmap noPicture(QSize size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    antialias(p);
    // Half-pixel insets put the 1-pixel dashed border on whole pixels.
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    p.setPen(QPen(lightGrey, 1.0, Qt::DashLine));
    p.setBrush(QColor(0xF1, 0xF4, 0xF8));
    p.drawRoundedRect(r, 6, 6);
    // The picture symbol takes 45% of the shorter side, in a frame 0.8 times as tall as it is
    // wide, centred on the tile; a 100×80 tile gives side 36 and a 36×28.8 frame.
    const qreal side = std::min(size.width(), size.height()) * 0.45;
    const QRectF frame(r.center().x() - side / 2, r.center().y() - side * 0.4, side, side * 0.8);
    const QColor ink(0xA9, 0xB3, 0xC3);
    p.setPen(QPen(ink, std::max(1.0, side * 0.04), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, side * 0.06, side * 0.06);
    // The path is left open; drawPath fills it as if it were closed with the current brush and
    // strokes only the drawn segments.
    QPainterPath hills;
    hills.moveTo(frame.left() + side * 0.06, frame.bottom() - side * 0.08);
    hills.lineTo(frame.left() + side * 0.36, frame.top() + side * 0.38);
    hills.lineTo(frame.left() + side * 0.56, frame.top() + side * 0.58);
    hills.lineTo(frame.left() + side * 0.70, frame.top() + side * 0.46);
    hills.lineTo(frame.right() - side * 0.06, frame.bottom() - side * 0.08);
    p.setBrush(QColor(0xD9, 0xDF, 0xE8));
    p.drawPath(hills);
    p.drawEllipse(QPointF(frame.right() - side * 0.24, frame.top() + side * 0.2), side * 0.07, side * 0.07);
    // A diagonal stroke across the frame that reaches 8% of side beyond it at each end.
    p.drawLine(QPointF(frame.left() - side * 0.08, frame.bottom() + side * 0.08),
               QPointF(frame.right() + side * 0.08, frame.top() - side * 0.08));
    return pm;
}

QList<QPixmap> defaultBannerFrames(QSize size)
{
    // 14 frames move a shine across the banner, then 16 plain copies follow, 30 frames in all.
    constexpr int sweepFrames = 14;
    constexpr int restFrames = 16;
    const qreal w = size.width();
    const qreal h = size.height();

    // All static parts are painted once into base; the inner scope ends that painter before any
    // frame copies base.
    QPixmap base = canvas(size);
    {
        QPainter p(&base);
        antialias(p);
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, colors::sapphireDark);
        g.setColorAt(0.55, colors::sapphire);
        g.setColorAt(1, colors::sapphireLight);
        p.fillRect(QRectF(0, 0, w, h), g);
        p.setPen(QPen(QColor(255, 255, 255, 18), h * 0.18));
        // The bands start one height left of the banner and end one height past it, so the slanted
        // lines also cover both corners.
        for (qreal x = -h; x < w + h; x += h * 0.55)
            p.drawLine(QPointF(x, h), QPointF(x + h, 0));
        const qreal side = h * 0.72;
        emblem(p, QRectF(h * 0.16, (h - side) / 2, side, side));
        // At the default 409×100 the emblem is 72 pixels wide at x 16, and the text starts at 104
        // with 289 pixels of width and at most 30 pixels in size.
        const qreal textLeft = h * 0.16 + side + h * 0.16;
        const QString name = QStringLiteral("Kolvex Otomotiv B2B");
        QFont font = fitted(programFontPx(0, true), name, w - textLeft - h * 0.16, int(h * 0.3));
        p.setFont(font);
        const QFontMetricsF fm(font);
        // Baseline chosen so the span from ascent to descent is centred on the height.
        const qreal y = (h + fm.ascent() - fm.descent()) / 2.0;
        // A translucent copy offset by 1.5 pixels gives a shadow behind the white text.
        p.setPen(QColor(0, 0, 0, 90));
        p.drawText(QPointF(textLeft + 1.5, y + 1.5), name);
        p.setPen(white);
        p.drawText(QPointF(textLeft, y), name);
        // An accent line under the first 40% of the name's width.
        p.setPen(QPen(amber, std::max(1.0, h * 0.035)));
        p.drawLine(QPointF(textLeft, y + fm.descent() + h * 0.04),
                   QPointF(textLeft + fm.horizontalAdvance(name) * 0.4, y + fm.descent() + h * 0.04));
    }

    QList<QPixmap> frames;
    for (int i = 0; i < sweepFrames; ++i) {
        QPixmap frame = base.copy();
        QPainter p(&frame);
        antialias(p);
        // The shine's centre moves in even steps from a quarter width left of the banner to a
        // quarter width past it. At width 409 that is 613.5/13 ≈ 47.2 pixels per frame, with a
        // band 24% of the width wide.
        const qreal x = -w * 0.25 + (w * 1.5) * i / (sweepFrames - 1);
        QLinearGradient shine(x - w * 0.12, 0, x + w * 0.12, 0);
        shine.setColorAt(0, QColor(255, 255, 255, 0));
        shine.setColorAt(0.5, QColor(255, 255, 255, 70));
        shine.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(QRectF(0, 0, w, h), shine);
        frames.append(frame);
    }
    // QPixmap is implicitly shared, so the rest frames all share base's data.
    for (int i = 0; i < restFrames; ++i)
        frames.append(base);
    return frames;
}

QPixmap loginBackground(QSize size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    antialias(p);
    const qreal w = size.width();
    const qreal h = size.height();
    // The gradient is vertical, and its lighter stops sit in the lower part.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, colors::sapphireDark);
    g.setColorAt(0.45, colors::sapphire);
    g.setColorAt(0.66, colors::sapphireLight);
    g.setColorAt(0.8, QColor(0xDC, 0xE7, 0xF6));
    g.setColorAt(1, colors::panelLight);
    p.fillRect(QRectF(0, 0, w, h), g);
    p.setBrush(Qt::NoBrush);
    // Four rings centred just right of the top-right corner, each one larger and fainter than the
    // one before: alpha 22, 18, 14 and 10, radius from 0.45 to 1.2 of the width.
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 22 - i * 4), w * 0.08));
        p.drawEllipse(QPointF(w * 1.05, h * 0.08), w * (0.45 + 0.25 * i), w * (0.45 + 0.25 * i));
    }
    return pm;
}

namespace {
// Icons are added in the order given, so an icon's position in the initializer list is its index
// in the list.
ImageList listOf(int side, std::initializer_list<Icon> icons)
{
    ImageList list(QSize(side, side));
    for (Icon i : icons)
        list.add(iconPixmap(i, side));
    return list;
}
} // namespace

ImageList tabImages()
{
    // This order matches the tabimage constants, from StockList at 0 to VirtualPos at 12.
    return listOf(32, {Icon::StockList, Icon::Statement, Icon::Customers, Icon::PreviousOrders, Icon::Reports,
                       Icon::Announcements, Icon::Campaign, Icon::Balances, Icon::Cart, Icon::Mail,
                       Icon::NewStock, Icon::WebSite, Icon::VirtualPos});
}

ImageList generalMenuImages()
{
    return listOf(48, {Icon::GeneralMenu});
}

ImageList flagImages()
{
    return listOf(20, {Icon::FlagOff, Icon::FlagOn});
}

ImageList pictureMarkImages()
{
    return listOf(20, {Icon::HasPicture});
}

ImageList selectionImages()
{
    return listOf(24, {Icon::SelectAll, Icon::UnselectAll});
}

ImageList advertImages()
{
    return listOf(32, {Icon::Next, Icon::Previous, Icon::Close});
}

namespace {
// Stock-state code, its index in the state list, its picture.
struct StateEntry {
    // Code as passed to stateImageIndex and statePicture.
    int durum;
    // Slot in stateImages(); it must be below stateListSize.
    int index;
    Icon icon;
};
constexpr StateEntry stateTable[] = {
    {0, 4, Icon::StateNotAvailable}, {1, 0, Icon::StateInStock},      {2, 8, Icon::StateCallUs},
    {3, 2, Icon::StateOnTheWay},     {4, 1, Icon::StateSpecialOrder}, {5, 5, Icon::StateSupplying},
};
// Slots 3, 6, 7 and 9 have no entry in stateTable.
constexpr int stateListSize = 10;

// Linear search of the table; any code not in it, negative ones included, gives null.
const StateEntry *stateEntry(int durum)
{
    for (const StateEntry &e : stateTable) {
        if (e.durum == durum)
            return &e;
    }
    return nullptr;
}
} // namespace

ImageList stateImages()
{
    // Indices without a state stay empty.
    QList<QPixmap> pictures(stateListSize);
    // Pictures are placed by index rather than table order, and the empty ones are added too, so
    // list positions match stateImageIndex.
    for (const StateEntry &e : stateTable)
        pictures[e.index] = iconPixmap(e.icon, 24);
    ImageList list(QSize(24, 24));
    for (const QPixmap &pm : pictures)
        list.add(pm);
    return list;
}

int stateImageIndex(int durum)
{
    const StateEntry *e = stateEntry(durum);
    // For example, code 2 gives index 8 and code 6 gives -1.
    return e ? e->index : -1;
}

QPixmap statePicture(int durum, int size)
{
    const StateEntry *e = stateEntry(durum);
    return e ? iconPixmap(e->icon, size) : QPixmap();
}

} // namespace widgets
