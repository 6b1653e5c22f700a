/*
 * Converts text between UTF-16 and three 8-bit code pages, UTF-8 and Base64. Each code page gets a
 * 256-entry decode table, built once on first use. Encoding binary-searches a sorted reverse list
 * of the upper 128 entries, and units below 0x80 map to themselves. UTF-8 conversion works on
 * whole code points: surrogates are paired on the way out and supplementary characters are split
 * on the way in, while fixSurrogates repairs UTF-16 in place. Malformed UTF-8 or Base64 raises
 * ProtocolError in the throwing entry points; unmappable characters become '?'.
 */
#include "platform/datasnap/text.h"

#include "platform/datasnap/error.h"

#include <algorithm>
#include <array>
#include <utility>

namespace dsnap {
namespace {

// 0x80..0x9F of Windows-1252; 0 = undefined (mapped to the C1 control).
constexpr std::array<char16_t, 32> k1252High = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

using Table = std::array<char16_t, 256>;

// Latin-1 is the identity map. The other pages start from it and take the 0x80..0x9F block, and
// Windows-1254 then changes a few more slots on top of the Windows-1252 result.
Table makeTable(CodePage cp)
{
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[i] = char16_t(i);
    if (cp == CodePage::Latin1)
        return t;
    for (int i = 0; i < 32; ++i)
        t[0x80 + i] = k1252High[i] ? k1252High[i] : char16_t(0x80 + i);
    if (cp == CodePage::Windows1254) {
        // Both slots go back to their own C1 codes in this page, so whatever Windows-1252 put
        // there cannot be encoded in Windows-1254.
        t[0x8E] = 0x8E;
        t[0x9E] = 0x9E;
        t[0xD0] = 0x011E; // Ğ
        t[0xDD] = 0x0130; // İ
        t[0xDE] = 0x015E; // Ş
        t[0xF0] = 0x011F; // ğ
        t[0xFD] = 0x0131; // ı
        t[0xFE] = 0x015F; // ş
    }
    return t;
}

struct Reverse {
    // The upper 128 table entries as (unit, byte) pairs, sorted by unit so that encodeUnit can
    // binary-search them.
    std::array<std::pair<char16_t, std::uint8_t>, 128> entries{};
};

Reverse makeReverse(const Table &t)
{
    Reverse r;
    // Only bytes 0x80..0xFF are listed because every page here decodes 0x00..0x7F to the same
    // unit.
    for (int i = 0; i < 128; ++i)
        r.entries[i] = {t[128 + i], std::uint8_t(128 + i)};
    std::sort(r.entries.begin(), r.entries.end());
    return r;
}

const Table &table(CodePage cp)
{
    // Function-local statics are initialised once, on the first call, and C++ makes that
    // initialisation thread-safe; later calls return references into them.
    static const Table t1254 = makeTable(CodePage::Windows1254);
    static const Table t1252 = makeTable(CodePage::Windows1252);
    static const Table tLatin1 = makeTable(CodePage::Latin1);
    switch (cp) {
    case CodePage::Windows1254: return t1254;
    case CodePage::Windows1252: return t1252;
    case CodePage::Latin1: break;
    }
    // Latin1, and any value outside the enumeration, get the identity table.
    return tLatin1;
}

const Reverse &reverse(CodePage cp)
{
    // Each reverse list is built from its forward table, so encoding and decoding use the same
    // mapping.
    static const Reverse r1254 = makeReverse(table(CodePage::Windows1254));
    static const Reverse r1252 = makeReverse(table(CodePage::Windows1252));
    static const Reverse rLatin1 = makeReverse(table(CodePage::Latin1));
    switch (cp) {
    case CodePage::Windows1254: return r1254;
    case CodePage::Windows1252: return r1252;
    case CodePage::Latin1: break;
    }
    return rLatin1;
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

const char16_t *decodeTable(CodePage cp) { return table(cp).data(); }

std::uint8_t encodeUnit(CodePage cp, char16_t u)
{
    // ASCII passes straight through without a search.
    if (u < 0x80)
        return std::uint8_t(u);
    const auto &e = reverse(cp).entries;
    // Pairing u with byte 0 makes lower_bound land on the first entry whose unit is u or greater;
    // if two bytes decoded to u, the lower byte would win.
    auto it = std::lower_bound(e.begin(), e.end(), std::pair<char16_t, std::uint8_t>(u, 0));
    if (it != e.end() && it->first == u)
        return it->second;
    // Any unit the page cannot represent becomes a single '?'.
    return '?';
}

void appendDecoded8(CodePage cp, const std::uint8_t *data, std::size_t n, std::u16string &out)
{
    const Table &t = table(cp);
    const std::size_t base = out.size();
    // Each byte maps to exactly one unit, so the string is grown once by n and filled through a
    // raw pointer instead of one push_back per byte.
    out.resize(base + n);
    char16_t *dst = out.data() + base;
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = t[data[i]];
}

std::u16string decode8(CodePage cp, std::string_view bytes)
{
    std::u16string out;
    appendDecoded8(cp, reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), out);
    return out;
}

std::string encode8(CodePage cp, std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        // A surrogate pair is one character the page cannot hold: one '?'.
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1]))
            ++i;
        // Only the high unit is looked up. No reverse list holds a surrogate, so the result is '?'
        // and the output keeps one byte per character.
        out.push_back(char(encodeUnit(cp, u)));
    }
    return out;
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each unit is widened to a code point first. A valid pair combines: for example, D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        char32_t c = text[i];
        if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
            c = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (isHigh(text[i]) || isLow(text[i])) {
            // A lone surrogate cannot be written as UTF-8, so it becomes U+FFFD, which encodes as
            // EF BF BD.
            c = 0xFFFD;
        }
        // The byte count follows the code point's range: 1 below 0x80, 2 below 0x800, 3 below
        // 0x10000, otherwise 4. For example, 0x1F600 gives F0 9F 98 80.
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Returns false at the first malformed sequence and leaves in out the units decoded before it.
// fromUtf8 throws instead, and isValidUtf8 discards the output.
bool appendUtf8ToUtf16(std::string_view s, std::u16string &out)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        std::uint8_t b = p[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len;
        char32_t c;
        char32_t min;
        // The lead byte fixes the length and the smallest code point that length may carry. A
        // continuation byte (0x80..0xBF) or a byte from 0xF8 up in lead position is rejected.
        if ((b & 0xE0) == 0xC0) { len = 2; c = b & 0x1F; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { len = 3; c = b & 0x0F; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { len = 4; c = b & 0x07; min = 0x10000; }
        else return false;
        // A sequence cut off by the end of the input is treated as invalid rather than read past
        // the buffer.
        if (i + std::size_t(len) > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum of 0x80), values
        // beyond U+10FFFF and encoded surrogates.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        // A supplementary character is split back into a surrogate pair, the inverse of toUtf8.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
        i += std::size_t(len);
    }
    return true;
}

bool isValidUtf8(std::string_view bytes)
{
    std::u16string scratch;
    return appendUtf8ToUtf16(bytes, scratch);
}

std::u16string fromUtf8(std::string_view utf8)
{
    std::u16string out;
    if (!appendUtf8ToUtf16(utf8, out))
        throw ProtocolError("text is not valid UTF-8");
    return out;
}

void fixSurrogates(char16_t *d, std::size_t n)
{
    // Only lone units are replaced; a well-formed pair is stepped over as a whole, so its low half
    // is not treated as lone. The length never changes.
    for (std::size_t i = 0; i < n; ++i) {
        if (isHigh(d[i])) {
            if (i + 1 < n && isLow(d[i + 1]))
                ++i;
            else
                d[i] = 0xFFFD;
        } else if (isLow(d[i])) {
            d[i] = 0xFFFD;
        }
    }
}

std::string toBase64(std::string_view bytes)
{
    static const char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four output characters for each started group of three input bytes.
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
    }
    // A leftover of one or two bytes is zero-filled to a full group, and the unused characters
    // become '='. For example, "Ma" gives v = 0x4D6100, which encodes as "TWE=".
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = std::uint32_t(p[i]) << 16;
        out += {a[v >> 18], a[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8);
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], '='};
    }
    return out;
}

std::string fromBase64(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    // Whitespace is skipped anywhere. '=' only marks the end: any data character after it throws.
    bool padding = false;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else if (ch == '=') { padding = true; continue; }
        else if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
        else throw ProtocolError("invalid Base64 text");
        if (padding)
            throw ProtocolError("invalid Base64 text (data after padding)");
        // Six bits are added per character, and each time eight are available the top eight are
        // emitted; only the low bits of acc are read, so bits shifted out of the uint32 do not
        // matter. For "TWE=", bytes come out after W and after E, and the last 2 bits go unused.
        acc = (acc << 6) | std::uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xFF));
        }
    }
    // Padding characters carry no bits, so the output length depends only on the data characters.
    return out;
}

} // namespace dsnap
