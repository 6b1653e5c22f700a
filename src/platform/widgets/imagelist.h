#pragma once
// Indexed pictures of one size, as grids, tabs and buttons pick them by number.

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>

namespace widgets {

class ImageList {
public:
    explicit ImageList(QSize imageSize = QSize(16, 16));

    QSize imageSize() const { return size_; }
    int count() const { return int(images_.size()); }
    bool isValidIndex(int index) const { return index >= 0 && index < count(); }

    // Adds a picture, fitted into the list's size (proportional, centred, transparent around);
    // returns its index. A null picture adds a transparent one, so later indices stay in place.
    int add(const QPixmap &picture);
    // Replaces the picture at an index; false for an index out of range.
    bool replace(int index, const QPixmap &picture);
    void clear() { images_.clear(); }

    // The picture at an index; a null pixmap (or null icon) for an index out of range.
    QPixmap pixmap(int index) const;
    QIcon icon(int index) const;

private:
    QPixmap fitted(const QPixmap &picture) const;

    QSize size_;
    QList<QPixmap> images_;
};

} // namespace widgets
