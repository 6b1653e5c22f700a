#pragma once
// Shared pieces for drawing the program's pictures (not part of the library's interface).

#include <QColor>
#include <QLinearGradient>
#include <QPen>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace widgets::drawing {

inline const QColor outline(0x0A, 0x27, 0x5C);
inline const QColor white(Qt::white);
inline const QColor paper(0xFB, 0xFC, 0xFE);
inline const QColor cardboard(0xDB, 0xA5, 0x5E);
inline const QColor cardboardDark(0xA8, 0x72, 0x2E);
inline const QColor amber(0xF2, 0xA9, 0x1E);
inline const QColor gold(0xE9, 0xBB, 0x2F);
inline const QColor green(0x2E, 0x9E, 0x4F);
inline const QColor red(0xD9, 0x44, 0x3F);
inline const QColor orange(0xEE, 0x7A, 0x1E);
inline const QColor purple(0x7D, 0x55, 0xC0);
inline const QColor teal(0x15, 0x9C, 0x96);
inline const QColor grey(0x8A, 0x94, 0xA6);
inline const QColor lightGrey(0xC7, 0xCF, 0xDB);

qreal pixelRatio();
// A transparent pixmap of `size` device-independent pixels at the screen's pixel ratio.
QPixmap canvas(QSize size);
void antialias(QPainter &p);
QPen pen(const QColor &c, qreal w);
QLinearGradient vertical(const QRectF &r, const QColor &top, const QColor &bottom);
// Key for QPixmapCache.
QString cacheKey(const char *kind, int id, QSize size);

} // namespace widgets::drawing
