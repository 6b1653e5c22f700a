#pragma once
// Pictures of the demo data: part photos (JPEG), banners (animated GIF, GIF strip, bitmap),
// announcements and opening advertisements. All drawn with QPainter, deterministic.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

namespace server {

// Encodes frames as a looping GIF89a with a fixed 256-colour palette; delay in 1/100 s.
QByteArray gifYaz(const QList<QImage> &frames, int delayCs);

QByteArray jpegYaz(const QImage &image, int quality = 80);
QByteArray pngYaz(const QImage &image);
QByteArray bmpYaz(const QImage &image);

// A part photo: the part kind's shape in the brand colour with the code written under it.
QImage parcaResmi(int tur, const QString &kod, const QString &marka, QColor renk);

// Banner and announcement artwork: a gradient panel with a title and a subtitle.
QImage afis(int w, int h, const QString &baslik, const QString &alt, QColor renk1, QColor renk2, int kaydir = 0);

} // namespace server
