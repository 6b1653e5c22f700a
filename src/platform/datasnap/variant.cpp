/*
 * Converts OleVariant values between their byte form and Value. Encoding writes the tag byte, then
 * either an 8-byte length with raw bytes or a 4-byte type code with its payload. Decoding works
 * through an In cursor that bounds-checks every read and throws ProtocolError on truncation.
 * readStreamed turns one streamed variant into a Value by its type code, following by-ref markers
 * and accepting only one-dimensional byte arrays.
 */
#include "platform/datasnap/variant.h"

#include "platform/datasnap/datetime.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/text.h"

#include <cstring>
#include <limits>

namespace dsnap {
namespace {

// Type-code flag bits. A code equal to kByRef alone is followed by the real 4-byte type; otherwise
// the bit is masked off before the switch.
constexpr std::uint32_t kByRef = 0x4000;
constexpr std::uint32_t kArray = 0x2000;

// Writes the low `bytes` bytes of v, least significant first, so putLE(out, 3, 4) appends 03 00 00
// 00.
void putLE(std::string &out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Read cursor over a borrowed view; the bytes must stay alive while it is used. m_i never passes
// m_s.size() because need() runs before every advance.
class In {
public:
    In(std::string_view s) : m_s(s) {}
    std::uint64_t le(int bytes)
    {
        need(std::size_t(bytes));
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint64_t(static_cast<unsigned char>(m_s[m_i + std::size_t(i)])) << (8 * i);
        m_i += std::size_t(bytes);
        return v;
    }
    std::string_view take(std::size_t n)
    {
        need(n);
        auto v = m_s.substr(m_i, n);
        m_i += n;
        return v;
    }
    std::size_t left() const { return m_s.size() - m_i; }

private:
    void need(std::size_t n) const
    {
        // Written as a subtraction so that a huge n cannot overflow the way m_i + n could.
        if (n > m_s.size() - m_i)
            throw ProtocolError("OleVariant value is truncated");
    }
    std::string_view m_s;
    std::size_t m_i = 0;
};

// Reinterprets the 8 bits as an IEEE double; memcpy avoids aliasing rules.
double asDouble(std::uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// depth counts only bare by-ref markers, so a chain of more than eight of them is rejected before
// the stack grows.
Value readStreamed(In &in, std::uint32_t type, int depth, const Limits &limits)
{
    if (depth > 8)
        throw ProtocolError("OleVariant nested too deeply");
    if (type == kByRef)
        return readStreamed(in, std::uint32_t(in.le(4)), depth + 1, limits);
    if (type & kArray) {
        const std::uint32_t elem = type & 0x0FFF & ~kByRef;
        const std::uint32_t dims = std::uint32_t(in.le(4));
        if (dims != 1 || elem != 0x11)
            throw ProtocolError("OleVariant arrays other than byte arrays are not supported");
        const auto lo = std::int32_t(std::uint32_t(in.le(4)));
        const auto hi = std::int32_t(std::uint32_t(in.le(4)));
        const std::uint32_t size = std::uint32_t(in.le(4));
        // Bounds are inclusive, so lo 0 and hi 9 give count 10, which must equal the stated size
        // and stay within maxValueBytes.
        const std::int64_t count = std::int64_t(hi) - lo + 1;
        if (count < 0 || std::uint64_t(count) != size || size > limits.maxValueBytes)
            throw ProtocolError("OleVariant byte array has inconsistent bounds");
        return Packet{std::string(in.take(size))};
    }
    switch (type & ~kByRef) {
    case 0x0000:
    case 0x0001: return std::monostate{};
    case 0x0002: return std::int64_t(std::int16_t(in.le(2)));
    case 0x0003: return std::int64_t(std::int32_t(std::uint32_t(in.le(4))));
    case 0x0004: {
        const auto bits = std::uint32_t(in.le(4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return double(f);
    }
    case 0x0005: return asDouble(in.le(8));
    // A 64-bit integer scaled by 1/10000, so the stored 12345 becomes 1.2345.
    case 0x0006: return double(std::int64_t(in.le(8))) / 10000.0;
    case 0x0007: {
        const double d = asDouble(in.le(8));
        return TimeStamp{msecsFromTDateTime(d)};
    }
    case 0x000A: return std::int64_t(std::int32_t(std::uint32_t(in.le(4))));
    // Any non-zero 16-bit value reads as true; the encoder writes 0xFFFF.
    case 0x000B: return in.le(2) != 0;
    case 0x0010: return std::int64_t(std::int8_t(in.le(1)));
    case 0x0011: return std::int64_t(in.le(1));
    case 0x0012: return std::int64_t(in.le(2));
    case 0x0013: return std::int64_t(in.le(4));
    case 0x0014: return std::int64_t(in.le(8));
    case 0x0008: {
        const std::uint32_t n = std::uint32_t(in.le(4));
        // n counts 16-bit units, so the check is against n × 2 bytes, made before allocating the
        // string.
        if (std::uint64_t(n) * 2 > in.left() || std::uint64_t(n) * 2 > limits.maxValueBytes)
            throw ProtocolError("OleVariant string is truncated");
        std::u16string s(n, u'\0');
        for (std::uint32_t i = 0; i < n; ++i)
            s[i] = char16_t(in.le(2));
        // Lone surrogates from the wire become U+FFFD, matching the text layer's rule for invalid
        // UTF-16.
        fixSurrogates(s.data(), s.size());
        return s;
    }
    default: break;
    }
    throw ProtocolError("OleVariant type " + std::to_string(type) + " is not supported");
}

} // namespace

std::string encodeVariantBytes(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 9);
    out.push_back('\x03');
    putLE(out, bytes.size(), 8);
    out.append(bytes);
    return out;
}

// The 4-byte type code follows the 02 tag. Null, Json, tables, Stream and Packet all throw.
std::string encodeVariantScalar(const Value &v)
{
    std::string out = "\x02";
    if (const auto *i = std::get_if<std::int64_t>(&v)) {
        // 5 becomes 02 03000000 05000000; 2^31 does not fit and goes out as type 0x14 with 8
        // bytes.
        if (*i >= std::numeric_limits<std::int32_t>::min() && *i <= std::numeric_limits<std::int32_t>::max()) {
            putLE(out, 0x0003, 4);
            putLE(out, std::uint32_t(std::int32_t(*i)), 4);
        } else {
            putLE(out, 0x0014, 4);
            putLE(out, std::uint64_t(*i), 8);
        }
    } else if (const auto *d = std::get_if<double>(&v)) {
        std::uint64_t bits;
        std::memcpy(&bits, d, sizeof bits);
        putLE(out, 0x0005, 4);
        putLE(out, bits, 8);
    } else if (const auto *b = std::get_if<bool>(&v)) {
        putLE(out, 0x000B, 4);
        putLE(out, *b ? 0xFFFF : 0, 2);
    } else if (const auto *s = std::get_if<std::u16string>(&v)) {
        putLE(out, 0x0008, 4);
        putLE(out, s->size(), 4);
        for (char16_t u : *s)
            putLE(out, u, 2);
    } else if (const auto *t = std::get_if<TimeStamp>(&v)) {
        const double days = tDateTimeFromMsecs(t->msecs);
        std::uint64_t bits;
        std::memcpy(&bits, &days, sizeof bits);
        putLE(out, 0x0007, 4);
        putLE(out, bits, 8);
    } else {
        throw ProtocolError("this value cannot travel as an OleVariant");
    }
    return out;
}

// Only the tag and the payload it announces are read; any bytes after them are left unread.
Value decodeVariant(std::string_view content, const Limits &limits)
{
    In in(content);
    const auto tag = std::uint8_t(in.le(1));
    if (tag == 0x03) {
        const std::uint64_t n = in.le(8);
        // The length is checked against the remaining bytes and the limit before take(), so an
        // oversized length never allocates.
        if (n > in.left() || n > limits.maxValueBytes)
            throw ProtocolError("OleVariant byte array is longer than its field");
        return Packet{std::string(in.take(std::size_t(n)))};
    }
    if (tag == 0x02)
        return readStreamed(in, std::uint32_t(in.le(4)), 0, limits);
    throw ProtocolError("OleVariant stream with unknown tag " + std::to_string(tag));
}

} // namespace dsnap
