/*
 * Builds a complete GIF89a byte stream in memory: a logical screen descriptor, a fixed four-entry
 * global palette and an optional loop extension. Each frame then gets a graphic control extension,
 * a full-screen image descriptor and LZW data split into sub-blocks, and the stream ends with the
 * trailer byte. solid() supplies one-colour frames for encode().
 */
#pragma once
// Writes small GIF files for tests: frames of up to four colours, LZW codes kept at three bits by
// clearing the code table every two pixels.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>

#include <algorithm>
#include <cstdint>

namespace testgif {

struct Frame {
    // Should hold width × height entries. Values above 3 are masked to two bits when encoded.
    QList<quint8> pixels; // palette indices 0..3, row by row
    int delayCs = 10;     // hundredths of a second
};

// Writes little-endian, as GIF requires, keeping only the low 16 bits.
inline void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

inline QByteArray encode(QSize size, const QList<QColor> &palette, const QList<Frame> &frames, bool loop = true)
{
    QByteArray out("GIF89a");
    put16(out, size.width());
    put16(out, size.height());
    // Sets the global colour table flag with size field 1, meaning 2^(1+1) = 4 entries. The next
    // two bytes are the background index and the aspect ratio, both 0.
    out.append(char(0x80 | 0x01)); // global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 4; ++i) {
        // Missing palette entries are padded with black, and entries past the fourth are ignored.
        const QColor c = i < palette.size() ? palette.at(i) : QColor(Qt::black);
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    // The NETSCAPE2.0 loop block is written only for animations. Its loop count of 0 makes players
    // repeat forever.
    if (loop && frames.size() > 1) {
        out.append("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01", 16);
        put16(out, 0);
        out.append(char(0));
    }
    for (const Frame &f : frames) {
        // Graphic control extension with no disposal method and no transparency. It is followed by
        // the delay, a transparent index and the block terminator.
        out.append("\x21\xF9\x04\x00", 4);
        put16(out, f.delayCs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, size.width());
        put16(out, size.height());
        out.append(char(0));
        out.append(char(2)); // minimum code size

        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        // Packs 3-bit codes least significant bit first and flushes each byte as soon as it fills.
        auto putCode = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        // With minimum code size 2, codes 0..3 are colours, 4 clears the table and 5 ends the
        // data. Example: 8 × 6 pixels give 24 clears, 48 pixel codes and one end, so 73 × 3 = 219
        // bits, which is 27 bytes plus one partial byte.
        constexpr int clear = 4, end = 5;
        for (int i = 0; i < f.pixels.size(); ++i) {
            if (i % 2 == 0)
                putCode(clear);
            putCode(f.pixels.at(i) & 3);
        }
        putCode(end);
        if (count > 0)
            data.append(char(bits & 0xFF));
        // Data goes out in sub-blocks of at most 255 bytes, each preceded by its length. The zero
        // byte after the loop ends the image data.
        for (int pos = 0; pos < data.size(); pos += 255) {
            const int n = int(std::min<qsizetype>(255, data.size() - pos));
            out.append(char(n));
            out.append(data.mid(pos, n));
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

// A frame of one colour.
inline Frame solid(QSize size, quint8 index, int delayCs = 10)
{
    Frame f;
    f.pixels = QList<quint8>(qsizetype(size.width()) * size.height(), index);
    f.delayCs = delayCs;
    return f;
}

} // namespace testgif
