/*
 * Keeps a list of same-size pixmaps addressed by index. Every picture added or replaced goes
 * through fitted(), which scales it proportionally into the list's size and centres it on
 * transparency. Lookups return null values for out-of-range indices.
 */
#include "platform/widgets/imagelist.h"

#include <QPainter>

namespace widgets {

// A zero or negative size is raised to at least 1 in each dimension, so fitted() never paints into
// an empty pixmap.
ImageList::ImageList(QSize imageSize) : size_(imageSize.expandedTo(QSize(1, 1))) {}

QPixmap ImageList::fitted(const QPixmap &picture) const
{
    const qreal dpr = picture.isNull() ? 1.0 : picture.devicePixelRatio();
    if (!picture.isNull() && picture.deviceIndependentSize().toSize() == size_)
        return picture;
    QPixmap out(size_ * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    if (picture.isNull())
        return out;
    // Example: a 32x16 picture in a 16x16 list scales to 16x8 and is drawn at y 4, leaving
    // transparent bands above and below.
    const QSizeF target = picture.deviceIndependentSize().scaled(QSizeF(size_), Qt::KeepAspectRatio);
    const QRectF rect((size_.width() - target.width()) / 2.0, (size_.height() - target.height()) / 2.0,
                      target.width(), target.height());
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect, picture, QRectF(picture.rect()));
    return out;
}

int ImageList::add(const QPixmap &picture)
{
    images_.append(fitted(picture));
    return count() - 1;
}

bool ImageList::replace(int index, const QPixmap &picture)
{
    if (!isValidIndex(index))
        return false;
    images_[index] = fitted(picture);
    return true;
}

QPixmap ImageList::pixmap(int index) const
{
    return isValidIndex(index) ? images_.at(index) : QPixmap();
}

QIcon ImageList::icon(int index) const
{
    return isValidIndex(index) ? QIcon(images_.at(index)) : QIcon();
}

} // namespace widgets
