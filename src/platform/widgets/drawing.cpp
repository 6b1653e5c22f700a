/*
 * Small helpers shared by the drawn pictures: pixmaps sized for the screen's pixel ratio,
 * antialiased painters, round pens, vertical gradients and QPixmapCache keys.
 */
#include "platform/widgets/drawing.h"

#include <QGuiApplication>
#include <QPainter>

namespace widgets::drawing {

qreal pixelRatio()
{
    // Without a GUI application the ratio is 1.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QPixmap canvas(QSize size)
{
    const qreal dpr = pixelRatio();
    // Sizes below 1 become 1; a 16 × 16 canvas at ratio 1.5 is 24 × 24 pixels.
    QPixmap pm(QSize(qMax(1, size.width()), qMax(1, size.height())) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

void antialias(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPen pen(const QColor &c, qreal w)
{
    QPen pn(c, w);
    pn.setCapStyle(Qt::RoundCap);
    pn.setJoinStyle(Qt::RoundJoin);
    return pn;
}

QLinearGradient vertical(const QRectF &r, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QString cacheKey(const char *kind, int id, QSize size)
{
    // The pixel ratio is part of the key, so a picture drawn for one ratio is not reused at
    // another.
    return QStringLiteral("kolvex/%1/%2/%3x%4@%5")
        .arg(QLatin1String(kind))
        .arg(id)
        .arg(size.width())
        .arg(size.height())
        .arg(pixelRatio());
}

} // namespace widgets::drawing
