/*
 * Encodes and decodes the single fields of a row. RowReader::next reads one header byte and
 * classifies the field by testing bits in a fixed order, returning a RawField that points into the
 * caller's buffer. The decode helpers then interpret a tiny field as a packed integer, double,
 * single, boolean, date or timestamp. RowWriter appends the matching encodings to a caller-owned
 * string. Row strings hold Latin-1 bytes until an FF marker, then big-endian UTF-16 units.
 */
#include "platform/datasnap/row.h"

#include "platform/datasnap/datetime.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/text.h"

#include <cstring>

namespace dsnap {
namespace {

// Reads four bytes as an unsigned big-endian integer.
std::uint32_t be32(const std::uint8_t *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

[[noreturn]] void truncated() { throw ProtocolError("row field is truncated"); }

// Interprets up to 8 field bytes as an unsigned big-endian number; an empty field gives 0.
std::uint64_t bigEndianValue(const RawField &f)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < f.size; ++i)
        v = (v << 8) | f.data[i];
    return v;
}

// Writes the magnitude's big-endian bytes with leading zeros dropped, under a tiny header that
// carries the byte count and has bit 0x40 set for non-negative values. For example, -300 has
// magnitude 0x012C and is written as 22 01 2C, while 0 is the single byte 60.
void putPacked(std::string &out, bool nonNegative, std::uint64_t magnitude)
{
    std::uint8_t buf[8];
    int k = 0;
    for (int shift = 56; shift >= 0; shift -= 8) {
        auto b = std::uint8_t(magnitude >> shift);
        if (k == 0 && b == 0)
            continue;
        buf[k++] = b;
    }
    out.push_back(char((nonNegative ? 0x60 : 0x20) | k));
    out.append(reinterpret_cast<const char *>(buf), std::size_t(k));
}

} // namespace

// The branch order matters because headers share bits. Null (0x80) is tested first, then tiny
// (0x20, length in the low 5 bits), then the callback header, then big (0x10, 2-byte length), JSON
// (0x40, 4-byte length) and legacy (0x08). A tiny 0x60 header also has 0x40 set, so it must be
// tested before JSON.
RawField RowReader::next()
{
    if (m_pos >= m_n)
        throw ProtocolError("row ends before all fields were read");
    const std::uint8_t h = m_p[m_pos];
    const std::size_t rest = m_n - m_pos - 1;
    const std::uint8_t *after = m_p + m_pos + 1;
    RawField f;
    // Bit 0x40 is the sign or boolean value of tiny fields. JSON fields clear it, and legacy
    // fields set it.
    f.flag = (h & 0x40) != 0;
    std::size_t len = 1;
    if (h & 0x80) {
        f.form = FieldForm::Null;
    } else if (h & 0x20) {
        f.form = FieldForm::Tiny;
        f.size = h & 0x1F;
        if (f.size > rest)
            truncated();
        f.data = after;
        len += f.size;
    } else if (h == header::Callback) {
        f.form = FieldForm::Callback;
    } else if (h & 0x10) {
        f.form = FieldForm::Big;
        if (rest < 2)
            truncated();
        f.size = (std::size_t(after[0]) << 8) | after[1];
        if (f.size > rest - 2)
            truncated();
        f.data = after + 2;
        len += 2 + f.size;
    } else if (h & 0x40) {
        f.form = FieldForm::Json;
        f.flag = false;
        if (rest < 4)
            truncated();
        f.size = be32(after);
        if (f.size > rest - 4)
            truncated();
        f.data = after + 4;
        len += 4 + f.size;
    } else if (h & 0x08) {
        if (rest < 4)
            truncated();
        f.legacyLength = be32(after);
        if (h == header::LegacyRef) {
            // 4-byte length, then one tiny field with the inline part.
            if (rest < 5)
                truncated();
            const std::uint8_t t = after[4];
            if ((t & 0xA0) != 0x20)
                throw ProtocolError("legacy blob reference without a tiny field");
            f.form = FieldForm::LegacyRef;
            f.size = t & 0x1F;
            if (f.size > rest - 5)
                truncated();
            f.data = after + 5;
            len += 5 + f.size;
        } else {
            // A legacy blob carries only its total length, with no inline data; size stays 0.
            f.form = FieldForm::LegacyBlob;
            len += 4;
        }
        f.flag = true;
    } else if (h == 0x00) {
        throw ProtocolError("legacy null-terminated string field is not supported");
    } else {
        throw ProtocolError("corrupt row field header");
    }
    m_pos += len;
    return f;
}

// Reads and discards the given number of fields, with the same truncation and header checks as
// next().
void RowReader::skip(std::size_t fields)
{
    for (std::size_t i = 0; i < fields; ++i)
        next();
}

// Accepts only a tiny field of at most 8 bytes. A clear flag marks a negative value, so the
// magnitude is negated. Int64 min has magnitude 0x8000000000000000, which casts to a negative
// value and is therefore left as it is.
std::int64_t decodeInteger(const RawField &f)
{
    if (f.form != FieldForm::Tiny || f.size > 8)
        throw ProtocolError("field is not a packed integer");
    const std::uint64_t u = bigEndianValue(f);
    auto v = std::int64_t(u); // wraps for Int64 min, as the format intends
    if (!f.flag && v > 0)
        v = std::int64_t(0 - u);
    return v;
}

double decodeDouble(const RawField &f)
{
    if (f.form != FieldForm::Tiny || f.size > 8)
        throw ProtocolError("field is not a packed double");
    // Missing trailing bytes are zero, which undoes the trimming done by RowWriter::real. The
    // header flag is ignored because the sign bit sits in the bits themselves.
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i)
        bits = (bits << 8) | (i < f.size ? f.data[i] : 0);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float decodeSingle(const RawField &f)
{
    if (f.form != FieldForm::Tiny || f.size > 4)
        throw ProtocolError("field is not a packed single");
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i)
        bits = (bits << 8) | (i < f.size ? f.data[i] : 0);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Returns the header's 0x40 bit; the field's data bytes are not looked at.
bool decodeBoolean(const RawField &f)
{
    if (f.form != FieldForm::Tiny)
        throw ProtocolError("field is not a boolean");
    return f.flag;
}

// The field nests a packed integer of milliseconds, which the writer keeps at whole seconds,
// optionally followed by 4 big-endian nanosecond bytes. Any other trailing length throws. The
// result is shifted by the Unix epoch in days, and the milliseconds come only from the
// nanoseconds. For example, an integer of 1000 with 500,000,000 ns decodes to 1000 + 500 ms past
// the epoch.
std::int64_t decodeTimestamp(const RawField &f)
{
    if (f.form != FieldForm::Tiny || f.size < 1)
        throw ProtocolError("field is not a timestamp");
    RowReader inner(f.data, f.size);
    const RawField secs = inner.next();
    const std::int64_t ms = decodeInteger(secs);
    std::int64_t nanos = 0;
    const std::size_t used = inner.offset();
    if (f.size - used == 4)
        nanos = be32(f.data + used);
    else if (f.size != used)
        throw ProtocolError("timestamp field has a bad length");
    if (ms > std::int64_t(400000) * 365 * kMsPerDay || ms < -std::int64_t(10000) * 365 * kMsPerDay)
        throw ProtocolError("timestamp out of range");
    // Whole seconds from the number, milliseconds from the nanoseconds.
    const std::int64_t secsPart = floorDiv(ms, 1000) * 1000;
    return secsPart + kUnixEpochDays * kMsPerDay + std::int64_t(nanos / 1000000) % 1000;
}

std::int64_t decodeDate(const RawField &f)
{
    // Dates pack as year*512 + month*32 + day; year 10, month 2, day 3 packs to 5187. The range
    // test allows years up to 10000 before isValidCivil checks the parts.
    const std::int64_t v = decodeInteger(f);
    if (v <= 0 || v > std::int64_t(10000) * 512)
        throw ProtocolError("date field out of range");
    const int year = int(v / 512), month = int((v / 32) % 16), day = int(v % 32);
    if (!isValidCivil(year, month, day))
        throw ProtocolError("date field is not a valid date");
    return daysFromCivil(year, month, day) * kMsPerDay;
}

void appendRowString(const std::uint8_t *p, std::size_t n, std::u16string &out)
{
    const std::size_t base = out.size();
    std::size_t i = 0;
    out.reserve(base + n);
    // Bytes before the first FF each become one code unit. After the marker, the remaining bytes
    // must pair up into big-endian UTF-16 units.
    for (; i < n && p[i] != 0xFF; ++i)
        out.push_back(char16_t(p[i]));
    if (i < n) {
        ++i; // the FF marker
        if ((n - i) % 2 != 0)
            throw ProtocolError("row string ends inside a UTF-16 code unit");
        for (; i < n; i += 2)
            out.push_back(char16_t((p[i] << 8) | p[i + 1]));
    }
    // Only the units added by this call are passed to fixSurrogates.
    fixSurrogates(out.data() + base, out.size() - base);
}

std::u16string decodeRowString(std::string_view bytes)
{
    std::u16string out;
    appendRowString(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), out);
    return out;
}

// Units below 0xFF are written as single bytes. From the first unit of 0xFF or more, every
// remaining unit takes two bytes after one FF marker, so U+00FF itself also switches the string to
// wide form. For example, "a" followed by U+20AC encodes as 61 FF 20 AC.
void appendRowStringBytes(std::u16string_view t, std::string &out)
{
    std::size_t i = 0;
    for (; i < t.size() && t[i] < 0xFF; ++i)
        out.push_back(char(t[i]));
    if (i < t.size()) {
        out.push_back(char(0xFF));
        for (; i < t.size(); ++i) {
            out.push_back(char(t[i] >> 8));
            out.push_back(char(t[i] & 0xFF));
        }
    }
}

std::string encodeRowString(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() + 1);
    appendRowStringBytes(text, out);
    return out;
}

void RowWriter::null() { m_out.push_back(char(header::Null)); }
void RowWriter::boolean(bool v) { m_out.push_back(char(v ? header::True : header::False)); }
void RowWriter::callback() { m_out.push_back(char(header::Callback)); }
void RowWriter::tablePlaceholder() { m_out.push_back(char(header::True)); }

void RowWriter::integer(std::int64_t v)
{
    const bool nonNeg = v >= 0;
    // Negation happens in unsigned arithmetic, so Int64 min yields the magnitude
    // 0x8000000000000000 without overflow.
    const std::uint64_t mag = nonNeg ? std::uint64_t(v) : 0 - std::uint64_t(v);
    putPacked(m_out, nonNeg, mag);
}

void RowWriter::real(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = std::uint8_t(bits >> (56 - 8 * i));
    // Trailing zero bytes are trimmed. The header marks negative values with 0x20 and others with
    // 0x60, so 1.0 (0x3FF0000000000000) is written as 62 3F F0.
    int k = 8;
    while (k > 0 && b[k - 1] == 0)
        --k;
    m_out.push_back(char(((bits >> 63) ? 0x20 : 0x60) | k));
    m_out.append(reinterpret_cast<const char *>(b), std::size_t(k));
}

void RowWriter::single(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = std::uint8_t(bits >> (24 - 8 * i));
    // The same trimming and sign header as real(), over the 4 bytes of a float.
    int k = 4;
    while (k > 0 && b[k - 1] == 0)
        --k;
    m_out.push_back(char(((bits >> 31) ? 0x20 : 0x60) | k));
    m_out.append(reinterpret_cast<const char *>(b), std::size_t(k));
}

void RowWriter::date(std::int64_t msecs)
{
    // floorDiv rounds days before the epoch downward, so a negative time of day still lands on the
    // right date. Only years 1 to 9999 can be packed.
    const CivilDate d = civilFromDays(floorDiv(msecs, kMsPerDay));
    if (d.year < 1 || d.year > 9999)
        throw ProtocolError("date out of range");
    integer(std::int64_t(d.year) * 512 + d.month * 32 + d.day);
}

void RowWriter::time(std::int64_t msOfDay)
{
    if (msOfDay < 0 || msOfDay >= kMsPerDay)
        throw ProtocolError("time of day out of range");
    integer(msOfDay);
}

// The inverse of decodeTimestamp. For example, 1500 ms past the Unix epoch gives the inner integer
// 1000 followed by 500,000,000 ns as four bytes. When the milliseconds are zero, the nanosecond
// bytes are left out. The inner part is at most 13 bytes, so it always fits a tiny header.
void RowWriter::timestamp(std::int64_t msecs)
{
    const std::int64_t unixMs = msecs - kUnixEpochDays * kMsPerDay;
    const std::int64_t secs = floorDiv(unixMs, 1000);
    const std::int64_t ms = unixMs - secs * 1000;
    std::string inner;
    RowWriter(inner).integer(secs * 1000);
    if (ms != 0) {
        const auto ns = std::uint32_t(ms * 1000000);
        inner.push_back(char(ns >> 24));
        inner.push_back(char(ns >> 16));
        inner.push_back(char(ns >> 8));
        inner.push_back(char(ns));
    }
    m_out.push_back(char(0x20 | inner.size()));
    m_out += inner;
}

// A JSON field is its header followed by a 4-byte big-endian length and the UTF-8 text.
void RowWriter::json(std::string_view text)
{
    if (text.size() > 0xFFFFFFFFu)
        throw ProtocolError("JSON value too large");
    const auto n = std::uint32_t(text.size());
    m_out.push_back(char(header::Json));
    m_out.push_back(char(n >> 24));
    m_out.push_back(char(n >> 16));
    m_out.push_back(char(n >> 8));
    m_out.push_back(char(n));
    m_out.append(text);
}

// If `encoded` fits within `inlineMax`, it is written whole: under a tiny header when it is at
// most 31 bytes, otherwise under a big header with a 2-byte length. Otherwise only the first
// min(inlineMax, 65535) bytes are written, under the continuation header. Returns the number of
// bytes written, so the caller knows where the rest starts.
std::size_t RowWriter::encodedPrefix(std::string_view encoded, std::size_t inlineMax)
{
    const bool more = encoded.size() > inlineMax;
    const std::size_t k = more ? (inlineMax > 0xFFFF ? 0xFFFF : inlineMax) : encoded.size();
    if (!more && k > 0xFFFF)
        throw ProtocolError("value too large for an inline field");
    if (k <= 31 && !more) {
        m_out.push_back(char(0x20 | k));
    } else {
        m_out.push_back(char(more ? header::BigMore : header::Big));
        m_out.push_back(char(k >> 8));
        m_out.push_back(char(k & 0xFF));
    }
    m_out.append(encoded.substr(0, k));
    return k;
}

// Text must fit in one complete field; there is no continuation here.
void RowWriter::text(std::u16string_view v)
{
    const std::string enc = encodeRowString(v);
    if (enc.size() > 0xFFFF)
        throw ProtocolError("string too large for an inline field");
    encodedPrefix(enc, enc.size());
}

void RowWriter::bytes(std::string_view v)
{
    if (v.size() > 0xFFFF)
        throw ProtocolError("byte value too large for an inline field");
    // Empty bytes are <20>; other complete values use the big header, as the platform writes them.
    if (v.empty()) {
        m_out.push_back(char(0x20));
        return;
    }
    m_out.push_back(char(header::Big));
    m_out.push_back(char(v.size() >> 8));
    m_out.push_back(char(v.size() & 0xFF));
    m_out.append(v);
}

} // namespace dsnap
