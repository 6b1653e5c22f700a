/*
 * Draws the program's icons with QPainter instead of loading image files. painterFor() maps each
 * Icon value to a function that paints on a 32 × 32 grid. iconPixmap() scales the painter to the
 * size asked for, draws once onto a transparent canvas at the screen's pixel ratio and keeps the
 * result in QPixmapCache. icon() gathers several sizes into one QIcon. Coordinates and pen widths
 * are in grid units, so they grow and shrink with the icon.
 */
#include "platform/widgets/pictures.h"

#include "platform/widgets/drawing.h"
#include "platform/widgets/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRadialGradient>
#include <QtMath>

#include <functional>

namespace widgets {

using namespace drawing;

namespace {

// Icons are designed on a 32 × 32 grid and scaled to the size asked for.
constexpr qreal grid = 32.0;

// A coloured disc with a soft highlight, the ground of the state pictures.
void disc(QPainter &p, const QPointF &c, qreal r, const QColor &color)
{
    // The gradient centre sits up and to the left of the disc and reaches past its edge; for r 14
    // at (16, 16) it is at (11.1, 9.7) with radius 19.6, going from lighter there to darker at the
    // rim.
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.45), r * 1.4);
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(0.6, color);
    g.setColorAt(1, color.darker(115));
    // The outline is a darker shade of the fill colour.
    p.setPen(pen(color.darker(140), 1.0));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

QPainterPath star(const QPointF &c, qreal outer, qreal inner, int points = 5)
{
    QPainterPath path;
    // Vertices alternate between the outer and inner radius, starting at the top (−π/2) and
    // stepping π/points. Five points give 10 vertices 36° apart, and 12 points give 24 vertices
    // 15° apart.
    for (int i = 0; i < points * 2; ++i) {
        const qreal angle = -M_PI / 2 + i * M_PI / points;
        const qreal r = (i % 2 == 0) ? outer : inner;
        const QPointF pt(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath gear(const QPointF &c, qreal body, qreal tooth, int teeth, qreal hole)
{
    QPainterPath path;
    path.addEllipse(c, body, body);
    for (int i = 0; i < teeth; ++i) {
        QPainterPath t;
        const qreal w = body * 0.55;
        // Each tooth is a rounded rectangle 0.55 × body wide above the centre, reaching 1 unit
        // down into the body so that the union has no gap. With body 7.5 and tooth 3.2 it runs
        // from −10.7 to −6.5 and is about 4.1 wide; it is then turned about the centre.
        t.addRoundedRect(QRectF(-w / 2, -(body + tooth), w, tooth + 1.0), 1.0, 1.0);
        QTransform tr;
        tr.translate(c.x(), c.y());
        tr.rotate(i * 360.0 / teeth);
        // The teeth are united one at a time, so the result is a single outline with no inner
        // seams.
        path = path.united(tr.map(t));
    }
    QPainterPath h;
    h.addEllipse(c, hole, hole);
    // The hole is subtracted only after all teeth are united, so it cuts through the whole gear.
    return path.subtracted(h);
}

void box(QPainter &p, const QRectF &r)
{
    // The body comes first, then a seam line at 32% of the height, then a lighter strip, centred
    // and 22% of the width wide, from the top down to that seam.
    p.setPen(pen(cardboardDark.darker(130), 1.1));
    p.setBrush(vertical(r, cardboard.lighter(112), cardboard));
    p.drawRoundedRect(r, 1.2, 1.2);
    p.setPen(pen(cardboardDark, 1.0));
    p.drawLine(QPointF(r.left() + 0.8, r.top() + r.height() * 0.32),
               QPointF(r.right() - 0.8, r.top() + r.height() * 0.32));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF3, 0xDC, 0xB0));
    p.drawRect(QRectF(r.center().x() - r.width() * 0.11, r.top() + 0.6, r.width() * 0.22, r.height() * 0.32 - 0.6));
}

void paperSheet(QPainter &p, const QRectF &r)
{
    // The folded corner is 28% of the width, e.g. 6.16 for a sheet 22 wide. The sheet's outline
    // cuts that corner off, and the fold triangle is filled over it.
    const qreal fold = r.width() * 0.28;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(pen(outline, 1.1));
    p.setBrush(paper);
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(lightGrey);
    p.drawPath(corner);
}

void drawSearch(QPainter &p)
{
    // The handle is drawn twice, first wide in the outline colour and then narrower on top, which
    // gives it a dark rim. It comes before the lens, so the lens covers its inner end.
    p.setPen(pen(outline, 5.0));
    p.drawLine(QPointF(20.5, 20.5), QPointF(27.5, 27.5));
    p.setPen(pen(QColor(0x5D, 0x6B, 0x82), 2.4));
    p.drawLine(QPointF(20.5, 20.5), QPointF(27.0, 27.0));
    QRadialGradient lens(QPointF(11, 10), 10);
    lens.setColorAt(0, QColor(0xE8, 0xF2, 0xFF));
    lens.setColorAt(1, colors::sky);
    p.setPen(pen(colors::sapphire, 3.0));
    p.setBrush(lens);
    p.drawEllipse(QPointF(13, 13), 8.5, 8.5);
    p.setPen(pen(white, 1.6));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree; this highlight starts at 100° and spans 70°.
    p.drawArc(QRectF(8, 8, 10, 10), 100 * 16, 70 * 16);
}

void drawClear(QPainter &p)
{
    p.setPen(pen(grey, 1.6));
    p.drawLine(QPointF(6, 27.5), QPointF(27, 27.5));
    // The base line is drawn unrotated first; the body is then drawn in a frame turned by −38°
    // about (16, 15).
    p.save();
    p.translate(16, 15);
    p.rotate(-38);
    const QRectF body(-11, -5.5, 22, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0x5B, 0x5B));
    // The coloured end is a rounded half plus a square strip over its inner corners, so only the
    // outer end is rounded. The white half follows, and one outline goes round the whole body.
    p.drawRoundedRect(QRectF(body.left(), body.top(), 10, body.height()), 2, 2);
    p.drawRect(QRectF(body.left() + 5, body.top(), 5, body.height()));
    p.setBrush(white);
    p.drawRect(QRectF(body.left() + 10, body.top(), 12, body.height()));
    p.setPen(pen(outline, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 2, 2);
    p.drawLine(QPointF(body.left() + 10, body.top()), QPointF(body.left() + 10, body.bottom()));
    p.restore();
}

void drawGeneralMenu(QPainter &p)
{
    const QRectF tile(2, 2, 28, 28);
    p.setPen(pen(outline, 1.0));
    p.setBrush(vertical(tile, colors::sapphireLight, colors::sapphire));
    p.drawRoundedRect(tile, 6, 6);
    p.setPen(pen(white.darker(108), 0.8));
    p.setBrush(white);
    // A gear with body 7.5, 8 teeth of 3.2 and a hole of 3, filled white on the tile.
    p.drawPath(gear(QPointF(16, 16), 7.5, 3.2, 8, 3.0));
}

void drawMail(QPainter &p)
{
    const QRectF r(3, 8, 26, 17);
    p.setPen(pen(outline, 1.3));
    p.setBrush(vertical(r, white, QColor(0xE4, 0xEC, 0xF7)));
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setPen(pen(colors::sapphire, 1.3));
    p.drawLine(QPointF(4, 24), QPointF(13, 16.5));
    p.drawLine(QPointF(28, 24), QPointF(19, 16.5));
    QPainterPath flap;
    flap.moveTo(3.5, 8.5);
    flap.lineTo(16, 18.5);
    flap.lineTo(28.5, 8.5);
    p.setPen(pen(outline, 1.3));
    p.setBrush(QColor(0xD6, 0xE3, 0xF6));
    // The flap path is open; the fill treats it as closed along its top edge.
    p.drawPath(flap);
}

void drawKey(QPainter &p)
{
    p.save();
    p.translate(16, 16);
    p.rotate(-40);
    QPainterPath key;
    key.addEllipse(QPointF(-7, 0), 6.5, 6.5);
    key.addRect(QRectF(-1.5, -1.8, 14.5, 3.6));
    key.addRect(QRectF(7.5, 1.5, 2.4, 3.5));
    key.addRect(QRectF(11, 1.5, 2.0, 2.6));
    // simplified() merges the ring, shaft and bits into one outline before the hole is cut.
    key = key.simplified();
    QPainterPath hole;
    hole.addEllipse(QPointF(-8.5, 0), 2.2, 2.2);
    key = key.subtracted(hole);
    p.setPen(pen(QColor(0x8A, 0x5C, 0x05), 1.1));
    // The gradient rectangle is given in the rotated frame, so the shading runs across the key
    // rather than straight down the icon.
    p.setBrush(vertical(QRectF(-14, -7, 28, 14), QColor(0xFF, 0xD5, 0x6A), amber));
    p.drawPath(key);
    p.restore();
}

void drawGlobe(QPainter &p)
{
    const QPointF c(16, 16);
    const qreal r = 12.5;
    QRadialGradient g(c - QPointF(4, 5), r * 1.5);
    g.setColorAt(0, QColor(0xA9, 0xD2, 0xFF));
    g.setColorAt(1, colors::sapphireLight);
    p.setPen(pen(outline, 1.2));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    QPainterPath clip;
    clip.addEllipse(c, r - 0.6, r - 0.6);
    p.save();
    // The grid lines are clipped to a disc 0.6 inside the globe, so they stop short of its
    // outline.
    p.setClipPath(clip);
    p.setPen(pen(white, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    // Both arcs come from ellipses wider than the globe, one above and one below the centre, and
    // the clip trims them to the disc.
    p.drawArc(QRectF(c.x() - r * 1.4, c.y() - r * 1.55, r * 2.8, r * 1.6), 200 * 16, 140 * 16);
    p.drawArc(QRectF(c.x() - r * 1.4, c.y() - r * 0.05, r * 2.8, r * 1.6), 20 * 16, 140 * 16);
    p.restore();
}

void drawExit(QPainter &p)
{
    const QRectF frame(4, 3, 15, 26);
    p.setPen(pen(outline, 1.2));
    p.setBrush(QColor(0xE4, 0xEA, 0xF3));
    p.drawRect(frame);
    QPainterPath door;
    // The open door is a quadrilateral hinged on the frame's left edge, 9 wide, with its outer top
    // corner 3 lower than the frame's top.
    door.moveTo(frame.left(), frame.top());
    door.lineTo(frame.left() + 9, frame.top() + 3);
    door.lineTo(frame.left() + 9, frame.bottom() + 0.5);
    door.lineTo(frame.left(), frame.bottom());
    door.closeSubpath();
    p.setBrush(vertical(frame, QColor(0xB5, 0x7B, 0x45), QColor(0x8A, 0x55, 0x27)));
    p.drawPath(door);
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawEllipse(QPointF(frame.left() + 7, frame.center().y() + 1), 1.1, 1.1);
    // The arrow is drawn last, so it lies over both the door and the frame.
    QPainterPath arrow;
    arrow.moveTo(13, 14);
    arrow.lineTo(22, 14);
    arrow.lineTo(22, 9.5);
    arrow.lineTo(30, 16);
    arrow.lineTo(22, 22.5);
    arrow.lineTo(22, 18);
    arrow.lineTo(13, 18);
    arrow.closeSubpath();
    p.setPen(pen(red.darker(140), 1.0));
    p.setBrush(vertical(QRectF(13, 9, 17, 14), red.lighter(125), red));
    p.drawPath(arrow);
}

void drawReports(QPainter &p)
{
    paperSheet(p, QRectF(5, 2.5, 22, 27));
    p.setPen(Qt::NoPen);
    const struct {
        qreal x, h;
        QColor c;
    } bars[] = {{9, 8, green}, {14, 13, colors::sapphireLight}, {19, 17, amber}};
    for (const auto &b : bars) {
        // Bars stand on the baseline y = 26, so a bar of height h starts at 26 − h; the 13 high
        // bar starts at 13.
        p.setBrush(vertical(QRectF(b.x, 26 - b.h, 4, b.h), b.c.lighter(120), b.c));
        p.drawRect(QRectF(b.x, 26 - b.h, 4, b.h));
    }
    p.setPen(pen(outline, 1.0));
    p.drawLine(QPointF(8, 26), QPointF(24.5, 26));
}

void drawStockList(QPainter &p)
{
    box(p, QRectF(2.5, 16.5, 13, 12.5));
    box(p, QRectF(16.5, 16.5, 13, 12.5));
    // The top box is drawn last, so it lies over the two boxes below.
    box(p, QRectF(9.5, 3.5, 13, 12.5));
}

void drawCart(QPainter &p)
{
    QPainterPath basket;
    basket.moveTo(8, 9);
    basket.lineTo(29.5, 9);
    basket.lineTo(26.5, 19.5);
    basket.lineTo(10.5, 19.5);
    basket.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    // The goods are drawn before the basket, so the basket covers their lower parts.
    p.drawRect(QRectF(12, 5.5, 6, 5));
    p.setBrush(green);
    p.drawRect(QRectF(18.5, 4, 6, 6.5));
    p.setPen(pen(outline, 1.3));
    p.setBrush(vertical(QRectF(8, 9, 21, 11), white, QColor(0xC9, 0xDA, 0xF2)));
    p.drawPath(basket);
    p.setPen(pen(colors::sapphire, 1.0));
    for (qreal x : {14.0, 19.0, 24.0})
        p.drawLine(QPointF(x, 10), QPointF(x - 0.6, 19));
    p.drawLine(QPointF(9.5, 14.2), QPointF(28, 14.2));
    p.setPen(pen(outline, 2.0));
    // The brush is cleared first, so the open handle path is stroked and not filled.
    p.setBrush(Qt::NoBrush);
    QPainterPath handle;
    handle.moveTo(2.5, 5.5);
    handle.lineTo(6.5, 5.5);
    handle.lineTo(10.5, 23);
    handle.lineTo(27, 23);
    p.drawPath(handle);
    p.setPen(pen(outline, 1.0));
    p.setBrush(QColor(0x3A, 0x4A, 0x66));
    p.drawEllipse(QPointF(12.5, 26.5), 2.4, 2.4);
    p.drawEllipse(QPointF(24.5, 26.5), 2.4, 2.4);
}

void drawPreviousOrders(QPainter &p)
{
    const QRectF board(4, 4, 20, 25);
    p.setPen(pen(QColor(0x6A, 0x3F, 0x16), 1.1));
    p.setBrush(vertical(board, QColor(0xC8, 0x8A, 0x4E), QColor(0xA2, 0x67, 0x31)));
    p.drawRoundedRect(board, 2, 2);
    p.setPen(pen(outline, 0.9));
    p.setBrush(paper);
    p.drawRect(QRectF(6.5, 7.5, 15, 19));
    p.setBrush(QColor(0x9A, 0xA5, 0xB8));
    p.drawRoundedRect(QRectF(10, 2.5, 8, 5), 1.5, 1.5);
    p.setPen(pen(colors::sapphire, 1.2));
    for (qreal y : {11.5, 15.0, 18.5})
        p.drawLine(QPointF(9, y), QPointF(19, y));
    // The clock sits over the board's lower right corner and is built from an amber disc, a white
    // face and two hands from its centre.
    disc(p, QPointF(23, 23), 7, amber);
    p.setPen(pen(white, 1.2));
    p.setBrush(white);
    p.drawEllipse(QPointF(23, 23), 4.6, 4.6);
    p.setPen(pen(outline, 1.3));
    p.drawLine(QPointF(23, 23), QPointF(23, 19.8));
    p.drawLine(QPointF(23, 23), QPointF(25.4, 24.2));
}

void coin(QPainter &p, const QPointF &c)
{
    p.setPen(pen(QColor(0x8F, 0x6B, 0x0A), 0.9));
    // The gradient spans the coin's own height of 5.2 around its centre.
    p.setBrush(vertical(QRectF(c.x() - 6, c.y() - 2.6, 12, 5.2), QColor(0xFF, 0xE0, 0x7A), gold));
    p.drawEllipse(c, 6, 2.6);
}

void drawStatement(QPainter &p)
{
    paperSheet(p, QRectF(3.5, 2.5, 20, 26));
    p.setPen(pen(colors::sapphire, 1.1));
    for (qreal y : {9.5, 13.0, 16.5, 20.0}) {
        p.drawLine(QPointF(6.5, y), QPointF(13, y));
        p.drawLine(QPointF(15, y), QPointF(19.5, y));
    }
    // Coins are drawn from the bottom up, so each one lies over the one below it.
    for (qreal y : {27.5, 24.5, 21.5})
        coin(p, QPointF(24, y));
}

void drawNewStock(QPainter &p)
{
    box(p, QRectF(3, 12, 19, 17));
    p.setPen(pen(red.darker(140), 1.0));
    QRadialGradient g(QPointF(21, 8), 9);
    g.setColorAt(0, red.lighter(130));
    g.setColorAt(1, red);
    p.setBrush(g);
    // A 12-point badge at (22.5, 10) with radii 9 and 6.3 overlaps the box's upper right, and a
    // white plus goes on top of it.
    p.drawPath(star(QPointF(22.5, 10), 9, 6.3, 12));
    p.setPen(pen(white, 2.2));
    p.drawLine(QPointF(22.5, 6.5), QPointF(22.5, 13.5));
    p.drawLine(QPointF(19, 10), QPointF(26, 10));
}

void drawCampaign(QPainter &p)
{
    p.save();
    p.translate(16, 16);
    p.rotate(-45);
    QPainterPath tag;
    tag.moveTo(-13, 0);
    tag.lineTo(-6.5, -7.5);
    tag.lineTo(12, -7.5);
    tag.quadTo(14, -7.5, 14, -5.5);
    tag.lineTo(14, 5.5);
    tag.quadTo(14, 7.5, 12, 7.5);
    tag.lineTo(-6.5, 7.5);
    tag.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(-7, 0), 1.8, 1.8);
    p.setPen(pen(red.darker(150), 1.1));
    p.setBrush(vertical(QRectF(-13, -7.5, 27, 15), red.lighter(125), red));
    // The hole is subtracted from the path, so the background shows through it.
    p.drawPath(tag.subtracted(hole));
    // Turning back by 45° undoes the tag's rotation, so the symbol on it is drawn upright, moved
    // 2.2 down and to the right.
    p.rotate(45);
    p.translate(2.2, 2.2);
    p.setPen(pen(white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(-2.8, -2.8), 1.7, 1.7);
    p.drawEllipse(QPointF(2.8, 2.8), 1.7, 1.7);
    p.drawLine(QPointF(3.2, -3.6), QPointF(-3.2, 3.6));
    p.restore();
}

void drawAnnouncements(QPainter &p)
{
    p.setPen(pen(outline, 1.2));
    p.setBrush(QColor(0x3A, 0x4A, 0x66));
    p.drawRoundedRect(QRectF(3, 12, 5, 8), 1.2, 1.2);
    QPainterPath cone;
    cone.moveTo(8, 12);
    cone.lineTo(21, 5);
    cone.lineTo(21, 27);
    cone.lineTo(8, 20);
    cone.closeSubpath();
    p.setBrush(vertical(QRectF(8, 5, 13, 22), QColor(0xFF, 0xC0, 0x5C), orange));
    p.drawPath(cone);
    p.setBrush(white);
    p.drawRoundedRect(QRectF(20, 4, 3, 24), 1.5, 1.5);
    p.setBrush(QColor(0x3A, 0x4A, 0x66));
    p.drawRoundedRect(QRectF(9, 20, 4, 7), 1, 1);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(orange, 1.8));
    // Both arcs are 100° wide starting at −50°, so they span −50° to 50° and open towards the
    // right.
    p.drawArc(QRectF(19, 11, 10, 10), -50 * 16, 100 * 16);
    p.drawArc(QRectF(18, 7, 14, 18), -50 * 16, 100 * 16);
}

void drawBalances(QPainter &p)
{
    const QColor brass(0xD9, 0xA8, 0x2E);
    p.setPen(pen(QColor(0x7A, 0x57, 0x0A), 1.1));
    p.setBrush(vertical(QRectF(9, 26, 14, 4), brass.lighter(120), brass));
    p.drawRoundedRect(QRectF(9, 26, 14, 3.5), 1.2, 1.2);
    p.setPen(pen(QColor(0x7A, 0x57, 0x0A), 2.0));
    p.drawLine(QPointF(16, 6), QPointF(16, 26));
    p.drawLine(QPointF(5, 8), QPointF(27, 8));
    p.setPen(pen(QColor(0x7A, 0x57, 0x0A), 0.9));
    for (qreal x : {7.5, 24.5}) {
        // Each pan hangs at x 7.5 or 24.5 from two cords that spread 4.5 to each side down to y
        // 18.
        p.drawLine(QPointF(x, 8), QPointF(x - 4.5, 18));
        p.drawLine(QPointF(x, 8), QPointF(x + 4.5, 18));
    }
    p.setBrush(vertical(QRectF(2, 18, 11, 4), brass.lighter(125), brass));
    for (qreal x : {7.5, 24.5}) {
        QPainterPath pan;
        pan.moveTo(x - 5.5, 18);
        pan.lineTo(x + 5.5, 18);
        // Each pan is a straight top edge with a quadratic curve under it that returns to the
        // start.
        pan.quadTo(x, 24, x - 5.5, 18);
        p.drawPath(pan);
    }
    p.setBrush(brass);
    p.drawEllipse(QPointF(16, 5), 2, 2);
}

void drawVirtualPos(QPainter &p)
{
    const QRectF card(2.5, 7, 27, 18);
    p.setPen(pen(QColor(0x14, 0x5C, 0x2C), 1.1));
    p.setBrush(vertical(card, green.lighter(125), green));
    p.drawRoundedRect(card, 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1D, 0x3B, 0x2A));
    p.drawRect(QRectF(2.8, 10.5, 26.4, 3.5));
    p.setPen(pen(QColor(0x8F, 0x6B, 0x0A), 0.8));
    p.setBrush(vertical(QRectF(6, 16, 6, 4.5), QColor(0xFF, 0xE0, 0x7A), gold));
    p.drawRoundedRect(QRectF(6, 16, 6, 4.5), 0.8, 0.8);
    p.setPen(pen(white, 1.2));
    p.drawLine(QPointF(15, 20.5), QPointF(25, 20.5));
}

void person(QPainter &p, const QPointF &head, qreal scale, const QColor &color)
{
    p.setPen(pen(outline, 1.1));
    // The body gradient is set before the path is built, and the head is then drawn over the body
    // in a fixed colour.
    p.setBrush(vertical(QRectF(head.x() - 8 * scale, head.y(), 16 * scale, 18 * scale), color.lighter(120), color));
    QPainterPath body;
    const QRectF shoulders(head.x() - 8 * scale, head.y() + 6 * scale, 16 * scale, 16 * scale);
    body.moveTo(shoulders.left(), shoulders.top() + 11 * scale);
    // The arc sweeps −180° from the left of the shoulders rectangle, over its top, to the right;
    // closeSubpath() then returns to the starting point.
    body.arcTo(shoulders, 180, -180);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(0xF6, 0xD2, 0xAE));
    p.drawEllipse(head, 4.3 * scale, 4.3 * scale);
}

void drawCustomers(QPainter &p)
{
    // The smaller figure behind is drawn first, so the front figure covers it.
    person(p, QPointF(21, 8), 0.85, colors::sky);
    person(p, QPointF(12.5, 11.5), 1.0, colors::sapphireLight);
}

void stateDisc(QPainter &p, const QColor &color)
{
    // Every state picture shares this radius 14 disc at the centre and differs only in its colour
    // and the white sign on top.
    disc(p, QPointF(16, 16), 14, color);
}

void drawInStock(QPainter &p)
{
    stateDisc(p, green);
    p.setPen(pen(white, 3.6));
    QPainterPath tick;
    tick.moveTo(9, 16.5);
    tick.lineTo(14, 21.5);
    tick.lineTo(23, 11);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

void drawSpecialOrder(QPainter &p)
{
    stateDisc(p, purple);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    // A 5-point star centred 0.8 below the middle, with radii 9.5 and 4.
    p.drawPath(star(QPointF(16, 16.8), 9.5, 4.0));
}

void drawOnTheWay(QPainter &p)
{
    stateDisc(p, colors::sapphireLight);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawRoundedRect(QRectF(6, 10, 12, 9.5), 1, 1);
    QPainterPath cab;
    cab.moveTo(18.8, 12.5);
    cab.lineTo(23, 12.5);
    cab.lineTo(26, 16);
    cab.lineTo(26, 19.5);
    cab.lineTo(18.8, 19.5);
    cab.closeSubpath();
    p.drawPath(cab);
    p.setBrush(colors::sapphireLight);
    // The cab window is made by painting the disc colour over the white cab.
    p.drawRect(QRectF(20.2, 13.6, 2.6, 2.6));
    p.setPen(pen(colors::sapphireLight, 1.2));
    p.setBrush(white);
    // The wheels are outlined in the disc colour, which keeps them apart from the white body.
    p.drawEllipse(QPointF(10.5, 21), 2.5, 2.5);
    p.drawEllipse(QPointF(22, 21), 2.5, 2.5);
}

void drawNotAvailable(QPainter &p)
{
    stateDisc(p, red);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawRoundedRect(QRectF(7.5, 13.5, 17, 5), 1.5, 1.5);
}

void drawSupplying(QPainter &p)
{
    stateDisc(p, amber);
    p.setPen(pen(white, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath glass;
    glass.moveTo(10.5, 8.5);
    glass.lineTo(21.5, 8.5);
    glass.cubicTo(21.5, 13, 17, 14.5, 16, 16);
    glass.cubicTo(17, 17.5, 21.5, 19, 21.5, 23.5);
    glass.lineTo(10.5, 23.5);
    glass.cubicTo(10.5, 19, 15, 17.5, 16, 16);
    glass.cubicTo(15, 14.5, 10.5, 13, 10.5, 8.5);
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    QPainterPath sand;
    sand.moveTo(12.3, 22.6);
    sand.lineTo(19.7, 22.6);
    sand.quadTo(19, 19.8, 16, 18.6);
    sand.quadTo(13, 19.8, 12.3, 22.6);
    p.drawPath(sand);
}

void drawCallUs(QPainter &p)
{
    stateDisc(p, teal);
    // A handset: a curved grip between the ear and the mouth piece.
    p.setPen(pen(white, 3.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath grip;
    grip.moveTo(11.5, 10.5);
    grip.quadTo(8.0, 18.5, 13.5, 24.0 - 3.0);
    grip.quadTo(17.0, 24.0, 21.5, 20.5);
    p.drawPath(grip);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    // Both ends of the grip get the same rounded pad, turned 45° about its own centre.
    for (const QPointF &c : {QPointF(11.6, 9.6), QPointF(22.4, 20.4)}) {
        p.save();
        p.translate(c);
        p.rotate(45);
        p.drawRoundedRect(QRectF(-4.2, -2.6, 8.4, 5.2), 2.0, 2.0);
        p.restore();
    }
}

void drawHasPicture(QPainter &p)
{
    const QRectF body(2.5, 9, 27, 18);
    p.setPen(pen(outline, 1.2));
    p.setBrush(vertical(QRectF(10, 5, 12, 5), QColor(0x5D, 0x6B, 0x82), QColor(0x3A, 0x4A, 0x66)));
    // The top part is drawn before the body, so the body covers its lower edge.
    p.drawRoundedRect(QRectF(10, 5.5, 12, 5), 1.2, 1.2);
    p.setBrush(vertical(body, QColor(0x5D, 0x6B, 0x82), QColor(0x2E, 0x3B, 0x52)));
    p.drawRoundedRect(body, 3, 3);
    QRadialGradient lens(QPointF(14.5, 16), 7);
    lens.setColorAt(0, QColor(0xA9, 0xD2, 0xFF));
    lens.setColorAt(1, colors::sapphire);
    p.setPen(pen(white, 1.6));
    p.setBrush(lens);
    p.drawEllipse(QPointF(16, 18), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(amber);
    p.drawRect(QRectF(23.5, 11.5, 3.5, 2.2));
}

void drawFlagOff(QPainter &p)
{
    // FlagOff is only the outline of a star; FlagOn fills a slightly larger star around the same
    // centre.
    p.setPen(pen(lightGrey, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(star(QPointF(16, 17), 12.5, 5.2));
}

void drawFlagOn(QPainter &p)
{
    QRadialGradient g(QPointF(13, 12), 15);
    g.setColorAt(0, QColor(0xFF, 0xE6, 0x80));
    g.setColorAt(1, amber);
    p.setPen(pen(QColor(0xA8, 0x6A, 0x00), 1.2));
    p.setBrush(g);
    p.drawPath(star(QPointF(16, 17), 13, 5.6));
}

void checkBox(QPainter &p, const QRectF &r, bool ticked)
{
    p.setPen(pen(outline, 1.2));
    p.setBrush(vertical(r, white, QColor(0xE1, 0xE9, 0xF5)));
    p.drawRoundedRect(r, 2, 2);
    if (!ticked)
        return;
    QPainterPath tick;
    // The tick points are fractions of the box, so the tick scales with it. For a 15 box at (3, 3)
    // it runs from (6, 10.8) through (9.3, 14.1) to (15.3, 6.9).
    tick.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.52);
    tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.74);
    tick.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.26);
    p.setPen(pen(green, 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

void drawSelectAll(QPainter &p)
{
    checkBox(p, QRectF(3, 3, 15, 15), true);
    // The second box is drawn after the first and overlaps its lower right corner.
    checkBox(p, QRectF(14, 14, 15, 15), true);
}

void drawUnselectAll(QPainter &p)
{
    checkBox(p, QRectF(3, 3, 15, 15), false);
    checkBox(p, QRectF(14, 14, 15, 15), false);
    p.setPen(pen(red, 2.4));
    // The red cross is drawn on the lower box only.
    p.drawLine(QPointF(18, 18), QPointF(25, 25));
    p.drawLine(QPointF(25, 18), QPointF(18, 25));
}

void drawChevron(QPainter &p, bool next)
{
    disc(p, QPointF(16, 16), 13.5, colors::sapphireLight);
    p.setPen(pen(white, 3.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath chevron;
    // s mirrors the chevron: Next points right with its tip at x 20, and Previous points left with
    // its tip at x 12.
    const qreal s = next ? 1 : -1;
    chevron.moveTo(16 - 3 * s, 9);
    chevron.lineTo(16 + 4 * s, 16);
    chevron.lineTo(16 - 3 * s, 23);
    p.drawPath(chevron);
}

void drawClose(QPainter &p)
{
    disc(p, QPointF(16, 16), 13.5, grey);
    p.setPen(pen(white, 3.4));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

std::function<void(QPainter &)> painterFor(Icon icon)
{
    // Each case returns a plain drawing function; Previous and Next wrap drawChevron in a lambda
    // that fixes the direction.
    switch (icon) {
    case Icon::Search: return drawSearch;
    case Icon::Clear: return drawClear;
    case Icon::GeneralMenu: return drawGeneralMenu;
    case Icon::Mail: return drawMail;
    case Icon::PasswordRequest: return drawKey;
    case Icon::WebSite: return drawGlobe;
    case Icon::Exit: return drawExit;
    case Icon::Reports: return drawReports;
    case Icon::StockList: return drawStockList;
    case Icon::Cart: return drawCart;
    case Icon::PreviousOrders: return drawPreviousOrders;
    case Icon::Statement: return drawStatement;
    case Icon::NewStock: return drawNewStock;
    case Icon::Campaign: return drawCampaign;
    case Icon::Announcements: return drawAnnouncements;
    case Icon::Balances: return drawBalances;
    case Icon::VirtualPos: return drawVirtualPos;
    case Icon::Customers: return drawCustomers;
    case Icon::StateInStock: return drawInStock;
    case Icon::StateSpecialOrder: return drawSpecialOrder;
    case Icon::StateOnTheWay: return drawOnTheWay;
    case Icon::StateNotAvailable: return drawNotAvailable;
    case Icon::StateSupplying: return drawSupplying;
    case Icon::StateCallUs: return drawCallUs;
    case Icon::HasPicture: return drawHasPicture;
    case Icon::FlagOff: return drawFlagOff;
    case Icon::FlagOn: return drawFlagOn;
    case Icon::SelectAll: return drawSelectAll;
    case Icon::UnselectAll: return drawUnselectAll;
    case Icon::Previous: return [](QPainter &p) { drawChevron(p, false); };
    case Icon::Next: return [](QPainter &p) { drawChevron(p, true); };
    case Icon::Close: return drawClose;
    }
    // A value with no case gives an empty function, and iconPixmap() then returns a blank
    // transparent canvas.
    return {};
}

} // namespace

QPixmap iconPixmap(Icon which, int size)
{
    // A size of 0 or less gives a null pixmap, and nothing is cached.
    if (size <= 0)
        return {};
    const QString key = cacheKey("icon", int(which), QSize(size, size));
    QPixmap pm;
    // A cached pixmap for the same icon, size and pixel ratio is returned without drawing.
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = canvas(QSize(size, size));
    {
        // The painter lives in its own block, so it is finished with the pixmap before the pixmap
        // is cached and returned.
        QPainter p(&pm);
        antialias(p);
        // The painter is scaled from the 32 grid; at 24 pixels the factor is 0.75, so a line at 16
        // lands at 12.
        p.scale(size / grid, size / grid);
        if (auto draw = painterFor(which))
            draw(p);
    }
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon icon(Icon which)
{
    QIcon result;
    // Each size goes through the cache, so repeated calls draw a size again only after the cache
    // has dropped it.
    for (int size : {16, 24, 32, 48})
        result.addPixmap(iconPixmap(which, size));
    return result;
}

} // namespace widgets
