/*
 * Produces the server's picture bytes. gifYaz encodes frames by hand: each pixel is mapped to a
 * fixed 256-entry palette, and the index stream is compressed by lzw, which packs its codes
 * through BitYazici into GIF data sub-blocks. The JPEG, PNG and BMP writers pass the image to Qt's
 * own encoders through an in-memory buffer. parcaResmi and afis paint artwork with QPainter, and
 * afis fits its texts with sigdir, which shrinks the font until the wrapped text fits its box.
 */
#include "resimler.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <unordered_map>

namespace server {

namespace {

// Palette: a 6x6x6 colour cube followed by 40 greys.
QRgb paletRengi(int i)
{
    // Indices 0..215 are split into base-6 digits, and each digit is scaled by 51 so that 0..5
    // covers 0..255. For example, 100 = 2*36 + 4*6 + 4 gives (102, 204, 204).
    if (i < 216) {
        const int r = i / 36, g = (i / 6) % 6, b = i % 6;
        return qRgb(r * 51, g * 51, b * 51);
    }
    // Indices 216..255 form an even grey ramp from black at 216 to white at 255. Index 236 gives
    // 20*255/39 = 130.
    const int v = (i - 216) * 255 / 39;
    return qRgb(v, v, v);
}

quint8 paletIndeksi(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    // Each channel is rounded to the nearest cube step: 25 still maps to step 0, 26 maps to step
    // 1, and 255 maps to step 5, so the cube index never exceeds 215.
    const int cube = ((r + 25) / 51) * 36 + ((g + 25) / 51) * 6 + (b + 25) / 51;
    // Near-grey pixels use the finer grey ramp.
    if (std::abs(r - g) < 12 && std::abs(g - b) < 12) {
        // The channel average is rounded to one of the 40 ramp steps, 216..255. A pixel of
        // (128,128,128) gives 216 + (4992+127)/255 = 236.
        const int grey = 216 + ((r + g + b) / 3 * 39 + 127) / 255;
        return quint8(grey);
    }
    return quint8(cube);
}

// Packs variable-width codes least significant bit first and cuts the bytes into sub-blocks of at
// most 255 bytes, each preceded by its length. Codes are at most 12 bits and fewer than 8 bits are
// ever left waiting, so m_acc never needs more than 20 of its 32 bits.
class BitYazici {
public:
    explicit BitYazici(QByteArray &out) : m_out(out) {}
    void yaz(int code, int bits)
    {
        // The new code goes above the bits already waiting, so earlier codes leave first.
        m_acc |= quint32(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            blokBayt(quint8(m_acc & 0xFF));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    // Call this once, after the last code. It flushes a partial byte padded with zero bits, then
    // the partial block, then the zero-length block.
    void bitir()
    {
        if (m_count > 0)
            blokBayt(quint8(m_acc & 0xFF));
        if (!m_block.isEmpty())
            blokYaz();
        m_out.append(char(0)); // block terminator
    }

private:
    void blokBayt(quint8 b)
    {
        m_block.append(char(b));
        // A block is written as soon as it holds 255 bytes, because a sub-block's length byte
        // cannot exceed 255.
        if (m_block.size() == 255)
            blokYaz();
    }
    void blokYaz()
    {
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    QByteArray &m_out;
    QByteArray m_block;
    quint32 m_acc = 0;
    int m_count = 0;
};

// Codes 0..255 stand for single indices, 256 clears the table, 257 ends the data, and new strings
// get codes from 258 upward. The stream starts with the minimum code size byte 8, and codes start
// 9 bits wide.
void lzw(const QByteArray &indices, QByteArray &out)
{
    const int minCode = 8;
    const int clear = 1 << minCode, eoi = clear + 1;
    out.append(char(minCode));
    BitYazici w(out);
    // Each key is the prefix code shifted left by 8, with the next index in the low byte. Prefix
    // codes stay below 4096, so every key is unique.
    std::unordered_map<quint32, int> dict;
    int next = eoi + 1;
    int bits = minCode + 1;
    w.yaz(clear, bits);
    // An empty index list still yields a complete stream: clear, end, and the terminator.
    if (indices.isEmpty()) {
        w.yaz(eoi, bits);
        w.bitir();
        return;
    }
    int prefix = quint8(indices[0]);
    for (qsizetype i = 1; i < indices.size(); ++i) {
        const quint8 c = quint8(indices[i]);
        const quint32 key = (quint32(prefix) << 8) | c;
        const auto it = dict.find(key);
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        w.yaz(prefix, bits);
        // The width grows once code 1 << bits has been assigned: assigning 512 switches to 10
        // bits, 1024 to 11, 2048 to 12, and 12 is the cap.
        if (next < 4096) {
            dict.emplace(key, next);
            if (next == (1 << bits) && bits < 12)
                ++bits;
            ++next;
        } else {
            w.yaz(clear, bits);
            dict.clear();
            next = eoi + 1;
            bits = minCode + 1;
        }
        prefix = c;
    }
    w.yaz(prefix, bits);
    w.yaz(eoi, bits);
    w.bitir();
}

void le16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

} // namespace

// Returns empty for no frames. The canvas takes the first frame's size and every frame is scaled
// to it. Each frame covers the whole canvas without a local palette, so the global table written
// here serves all of them.
QByteArray gifYaz(const QList<QImage> &frames, int delayCs)
{
    if (frames.isEmpty())
        return {};
    const int w = frames.first().width(), h = frames.first().height();
    QByteArray out("GIF89a");
    le16(out, w);
    le16(out, h);
    out.append(char(0xF7)); // global colour table of 256 entries
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const QRgb c = paletRengi(std::min(i, 255));
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // Only an animation gets the looping application extension; a single frame is written as a
    // still image.
    if (frames.size() > 1) {
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        le16(out, 0); // loop forever
        out.append(char(0));
    }
    for (const QImage &frame : frames) {
        const QImage img = frame.convertToFormat(QImage::Format_RGB32).scaled(w, h);
        out.append("\x21\xF9\x04\x04", 4); // graphic control: keep the frame
        le16(out, delayCs);
        out.append(char(0));
        out.append(char(0));
        // The image descriptor gives origin 0,0, the full canvas, and a zero flags byte: no local
        // table and no interlace.
        out.append(char(0x2C));
        le16(out, 0);
        le16(out, 0);
        le16(out, w);
        le16(out, h);
        out.append(char(0));
        QByteArray indices;
        indices.reserve(qsizetype(w) * h);
        for (int y = 0; y < h; ++y) {
            // After conversion to Format_RGB32, each scan line is an array of QRgb, so pixels are
            // read from it directly.
            const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < w; ++x)
                indices.append(char(paletIndeksi(line[x])));
        }
        lzw(indices, out);
    }
    // 0x3B is the GIF trailer that ends the file.
    out.append(char(0x3B));
    return out;
}

// The encoder writes through a QBuffer, so the encoded file lands in bytes. A quality of -1 asks
// Qt for the format's default.
static QByteArray kaydet(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QByteArray jpegYaz(const QImage &image, int quality) { return kaydet(image, "JPG", quality); }
QByteArray pngYaz(const QImage &image) { return kaydet(image, "PNG", -1); }
// The BMP is written from a 24-bit RGB copy, so the file carries no alpha channel.
QByteArray bmpYaz(const QImage &image) { return kaydet(image.convertToFormat(QImage::Format_RGB888), "BMP", -1); }

// Paints a 240 by 180 picture. The shape fills the upper part with a vertical gradient from a
// lighter brand colour to the brand colour, outlined in a darker shade. The code and the brand are
// centred in two text bands below y 140.
QImage parcaResmi(int tur, const QString &kod, const QString &marka, QColor renk)
{
    QImage img(240, 180, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xF6, 0xF8));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor koyu = renk.darker(160);
    p.setPen(QPen(koyu, 3));
    QLinearGradient g(0, 20, 0, 130);
    g.setColorAt(0, renk.lighter(140));
    g.setColorAt(1, renk);
    p.setBrush(g);
    // tur picks one of six shapes by remainder. A negative tur gives a negative remainder and
    // falls to the housing default.
    switch (tur % 6) {
    case 0: // disc
        p.drawEllipse(QPointF(120, 75), 55, 55);
        // The hub and the five bolt holes are filled with the background colour so they read as
        // holes.
        p.setBrush(QColor(0xF4, 0xF6, 0xF8));
        p.drawEllipse(QPointF(120, 75), 18, 18);
        for (int i = 0; i < 5; ++i) {
            const double a = i * 2 * M_PI / 5;
            p.drawEllipse(QPointF(120 + 32 * std::cos(a), 75 + 32 * std::sin(a)), 5, 5);
        }
        break;
    case 1: // filter
        p.drawRoundedRect(QRectF(80, 20, 80, 110), 12, 12);
        p.setPen(QPen(koyu, 2));
        for (int y = 35; y < 125; y += 10)
            p.drawLine(84, y, 156, y);
        break;
    case 2: // shock absorber
        p.drawRect(QRectF(108, 15, 24, 60));
        p.drawRect(QRectF(100, 70, 40, 60));
        p.drawEllipse(QPointF(120, 15), 12, 8);
        p.drawEllipse(QPointF(120, 132), 12, 8);
        break;
    case 3: // belt and pulleys
        // The belt is drawn as a thick unfilled outline; the brush is set back to the gradient for
        // the pulleys.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(koyu, 8));
        p.drawRoundedRect(QRectF(55, 30, 130, 90), 45, 45);
        p.setPen(QPen(koyu, 3));
        p.setBrush(g);
        p.drawEllipse(QPointF(95, 75), 28, 28);
        p.drawEllipse(QPointF(155, 75), 20, 20);
        break;
    case 4: { // spark plug / bulb
        QPainterPath path;
        path.moveTo(110, 20);
        path.lineTo(130, 20);
        path.lineTo(136, 70);
        path.lineTo(104, 70);
        path.closeSubpath();
        p.drawPath(path);
        p.drawRect(QRectF(98, 70, 44, 22));
        p.drawRect(QRectF(112, 92, 16, 40));
        break;
    }
    default: // housing
        p.drawRoundedRect(QRectF(60, 30, 120, 90), 20, 20);
        p.drawEllipse(QPointF(120, 75), 25, 25);
        break;
    }
    p.setPen(koyu);
    QFont f(QStringLiteral("DejaVu Sans"), 11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 140, 240, 20), Qt::AlignCenter, kod);
    f.setBold(false);
    f.setPointSize(8);
    p.setFont(f);
    p.drawText(QRect(0, 160, 240, 18), Qt::AlignCenter, marka);
    p.end();
    return img;
}

namespace {

// Draws text word-wrapped in the rectangle with the largest pixel size up to enBuyuk that fits.
void sigdir(QPainter &p, const QRect &r, int flags, const QString &text, int enBuyuk, bool kalin)
{
    // Tries sizes from enBuyuk downward (raised to 8 if lower), dropping a tenth each step and at
    // least 1 px: 40 tries 40, 36, 33, 30, 27 and so on. If no size fits, the last one tried, 8
    // px, is used anyway.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(kalin);
    for (int px = std::max(8, enBuyuk); px >= 8; px -= std::max(1, px / 10)) {
        f.setPixelSize(px);
        const QRect need = QFontMetrics(f).boundingRect(r, flags | Qt::TextWordWrap, text);
        if (need.width() <= r.width() && need.height() <= r.height())
            break;
    }
    p.setFont(f);
    p.drawText(r, flags | Qt::TextWordWrap, text);
}

} // namespace

QImage afis(int w, int h, const QString &baslik, const QString &alt, QColor renk1, QColor renk2, int kaydir)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, renk1);
    g.setColorAt(1, renk2);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 30));
    // Circles sit 60 px apart and are shifted by kaydir modulo 60, so kaydir and kaydir + 60 paint
    // the same picture. Starting at -1 and running two past w/60 keeps both edges covered after
    // the shift.
    for (int i = -1; i < w / 60 + 2; ++i)
        p.drawEllipse(QPointF(i * 60 + kaydir % 60, h * 1.05), h * 0.25, h * 0.25);
    p.setPen(Qt::white);
    // The margin is a twelfth of the shorter side, at least 4 px: a 468 by 60 banner gets max(4,
    // 5) = 5.
    const int pay = std::max(4, std::min(w, h) / 12);
    // Without a subtitle, the title gets the full height and a pixel size up to 2/5 of it (24 px
    // at height 60). With a subtitle, the title gets the top three fifths and at most h/5, and the
    // subtitle gets the rest at most h/8.
    const QRect ust = alt.isEmpty() ? img.rect().adjusted(pay, 0, -pay, 0) : QRect(pay, pay, w - 2 * pay, h * 3 / 5 - pay);
    sigdir(p, ust, Qt::AlignCenter, baslik, alt.isEmpty() ? h * 2 / 5 : h / 5, true);
    if (!alt.isEmpty())
        sigdir(p, QRect(pay, h * 3 / 5, w - 2 * pay, h * 2 / 5 - pay), Qt::AlignHCenter | Qt::AlignTop, alt, h / 8, false);
    p.end();
    return img;
}

} // namespace server
