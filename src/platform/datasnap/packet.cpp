/*
 * Reads and writes binary dataset packets. The decoder checks a 24-byte header, reads the column
 * metadata (with nested tables and per-column parameters) into ColumnInfo records, then reads each
 * row's status byte, two-bit flags and values through a bounds-checked cursor. run() sends rows to
 * the RowSink in one of three ways: written straight into column targets the sink offers, gathered
 * as whole RowValue arrays, or pushed value by value between beginRow and endRow. A change log
 * that reorders rows first sends them into a ChangeLogOrder, and any malformed or truncated input
 * throws ProtocolError. writePacket builds the same layout from a Table, choosing type words and
 * length prefixes from the column types and the longest values.
 */
#include "platform/datasnap/packet.h"

#include "platform/datasnap/changelog.h"
#include "platform/datasnap/datetime.h"
#include "platform/datasnap/error.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dsnap {
namespace {

constexpr std::uint32_t kMagic = 0xBDE01996;
constexpr std::uint32_t kLegacyMagic = 0x0000ABCD;

// Flag bits of a column or parameter type word. baseType reads bits 16-21 and sizeOf the low 16
// bits, which hold a value size, a length-prefix size or, with kEmbedded, a child column count.
constexpr std::uint32_t kEmbedded = 0x04000000;
constexpr std::uint32_t kCompressed = 0x02000000;
constexpr std::uint32_t kComposite = 0x01000000;
constexpr std::uint32_t kArrayFlag = 0x00800000;
constexpr std::uint32_t kVarying = 0x00400000;

// Example: 0x00490002 gives base 9 and size 2, and its 0x00400000 bit is kVarying, so classify
// reads it as an 8-bit string with a two-byte length prefix.
int baseType(std::uint32_t w) { return int((w >> 16) & 0x3F); }
int sizeOf(std::uint32_t w) { return int(w & 0xFFFF); }

// Every decoding failure ends here, so callers see a single ProtocolError type whose message names
// the part that did not fit.
[[noreturn]] void bad(const std::string &what) { throw ProtocolError("malformed dataset packet: " + what); }

// Reverses byte order one byte at a time: for 0x1122, i=0 gives 0x22 and i=1 gives 0x2211.
template <class T>
T byteswap(T v)
{
    T out = 0;
    for (std::size_t i = 0; i < sizeof v; ++i)
        out = T((out << 8) | ((v >> (8 * i)) & 0xFF));
    return out;
}

// True when UTF-16LE bytes hold a surrogate unit; eight or four units at a time.
inline bool hasSurrogate(const std::uint8_t *p, std::size_t n)
{
    // Each 16-bit lane is masked to its top five bits and XORed with the surrogate pattern, so a
    // lane becomes zero exactly when its unit lies in 0xD800-0xDFFF.
    constexpr std::uint64_t kMask = 0xF800F800F800F800ull, kSurrogate = 0xD800D800D800D800ull;
    constexpr std::uint64_t kOnes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
    std::size_t i = 0;
#if defined(__SSE2__)
    // The SSE2 loop handles 16 bytes, that is eight units, per step; movemask is non-zero when any
    // lane compared equal.
    const __m128i mask = _mm_set1_epi16(std::int16_t(0xF800)), surrogate = _mm_set1_epi16(std::int16_t(0xD800));
    for (; i + 16 <= n; i += 16) {
        const __m128i w = _mm_loadu_si128(static_cast<const __m128i *>(static_cast<const void *>(p + i)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(w, mask), surrogate)) != 0)
            return true;
    }
#endif
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        // The word holds four units loaded in host order, which matches the packet's UTF-16LE only
        // on little-endian hosts, where the SSE2 path also applies.
        const std::uint64_t t = (w & kMask) ^ kSurrogate; // a zero unit where a surrogate is
        // A zero-lane test: subtracting one from a zero lane borrows into its top bit while ~t
        // keeps that bit only where the lane was zero, so the expression is non-zero when any of
        // the four lanes was zero.
        if ((t - kOnes) & ~t & kHigh)
            return true;
    }
    // Units left over after the wide loops are checked one by one on their high byte; an odd
    // trailing byte is ignored.
    for (; i + 1 < n; i += 2)
        if ((p[i + 1] & 0xF8) == 0xD8)
            return true;
    return false;
}

// Kept out of line and marked cold so that the many need() checks on the hot row path stay small.
[[noreturn, gnu::cold, gnu::noinline]] void truncated(const char *what) { bad(std::string("truncated ") + what); }

// A little-endian integer of the packet, read in one piece.
template <class T>
inline T loadLE(const std::uint8_t *p)
{
    // memcpy reads unaligned packet bytes without alignment faults; big-endian hosts then swap the
    // value into host order.
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = byteswap(v);
    return v;
}

// Read cursor over the packet bytes. Every read checks what is left first and throws through
// truncated() instead of reading past m_n.
class In {
public:
    In(const std::uint8_t *p, std::size_t n) : m_p(p), m_n(n) {}
    std::size_t pos() const { return m_i; }
    std::size_t left() const { return m_n - m_i; }
    const std::uint8_t *data() const { return m_p; }
    void need(std::size_t k, const char *what) const
    {
        // The check is written as k > m_n - m_i rather than m_i + k > m_n, so a huge k cannot wrap
        // around and pass.
        if (k > m_n - m_i)
            truncated(what);
    }
    std::uint8_t u8(const char *what)
    {
        need(1, what);
        return m_p[m_i++];
    }
    template <class T>
    T le(const char *what)
    {
        need(sizeof(T), what);
        const T v = loadLE<T>(m_p + m_i);
        m_i += sizeof v;
        return v;
    }
    std::uint16_t u16(const char *what) { return le<std::uint16_t>(what); }
    std::uint32_t u32(const char *what) { return le<std::uint32_t>(what); }
    std::uint64_t u64(const char *what) { return le<std::uint64_t>(what); }
    // Reads a length prefix or integer of 1, 2, 4 or 8 bytes. Any other width throws, which is why
    // classify and readParams only accept those sizes for prefixes.
    std::uint64_t uN(int bytes, const char *what)
    {
        switch (bytes) {
        case 1: return u8(what);
        case 2: return u16(what);
        case 4: return u32(what);
        case 8: return u64(what);
        default: bad(std::string("unsupported length prefix in ") + what);
        }
    }
    const std::uint8_t *take(std::size_t k, const char *what)
    {
        need(k, what);
        const std::uint8_t *p = m_p + m_i;
        m_i += k;
        return p;
    }
    // Moving to m_n itself is allowed and leaves zero bytes left; only positions past the end
    // throw.
    void seek(std::size_t at)
    {
        if (at > m_n)
            bad("offset beyond the end");
        m_i = at;
    }

private:
    const std::uint8_t *m_p;
    std::size_t m_n;
    std::size_t m_i = 0;
};

// How a value of a column is laid out in a row.
enum class Kind : std::uint8_t {
    Int, UInt, Bool, Float8, Float10, Single, Bcd, Date, Time, Timestamp, SqlTimestamp, AnsiVar, AnsiFixed, UniVar,
    UniFixed, BytesFixed, BytesVar, Blob, Nested, Skip
};

enum class BlobKind : std::uint8_t { Binary, AnsiMemo, WideMemo, Graphic };

// The common columns written straight into a sink's column targets; the rest go through
// readValue and place().
enum class Direct : std::uint8_t { Other, Int32, Float8, Bool16, Timestamp, Utf16Var, AnsiVar };

// Metadata of one column as read by readLevel and filled in by readParams and classify. rawName
// keeps the packet's bytes, fieldName the FIELDNAME parameter, and sinkIndex is set by run() for
// columns that reach the sink.
struct ColumnInfo {
    std::string rawName;
    std::uint32_t type = 0;
    std::uint16_t attrs = 0;
    int width = -1;
    int decimals = 0;
    std::string subtype;
    std::string fieldName;
    Kind kind = Kind::Skip;
    int size = 0;       // value bytes, prefix bytes for varying kinds
    BlobKind blob = BlobKind::Binary;
    int sinkIndex = -1; // -1: not delivered
    ColumnType columnType = ColumnType::Int32;
    std::vector<ColumnInfo> children; // nested table
};

struct Level {
    std::vector<ColumnInfo> columns;
};

// Decodes one binary packet into a RowSink. It is built per packet and used by one call to run(),
// which reads the header and metadata, chooses how rows are delivered, then reads every row.
class BinaryDecoder {
public:
    BinaryDecoder(std::string_view bytes, RowSink &sink, const PacketOptions &o)
        : m_in(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()), m_sink(sink), m_o(o)
    {
    }

    void run();

private:
    void readParams(ColumnInfo *col, int count);
    std::vector<ColumnInfo> readLevel(std::size_t budget, int depth, std::size_t &consumed);
    void classify(ColumnInfo &c);
    std::string decodeName(std::string_view raw) const;
    void readRow(const std::vector<ColumnInfo> &cols, bool deliver, int depth);
    void readValue(const ColumnInfo &c, bool deliver);
    void text8(int col, const std::uint8_t *p, std::size_t n);
    void text16(int col, const std::uint8_t *p, std::size_t n);
    void timestamp(int col, bool out);

    In m_in;
    RowSink &m_sink;
    RowSink *m_out = &m_sink; // where rows go: the sink, or the change log's gathering
    const PacketOptions &m_o;
    // Entries of the dataset-level CHANGE_LOG array parameter, read in readParams; run() hands
    // them to ChangeLogOrder when they call for reordering.
    std::vector<std::uint32_t> m_changeLog;
    std::optional<ChangeLogOrder> m_order;
    // Scratch space for decoded text. It grows to at least double its size so repeated long values
    // do not reallocate each time, and a pointer returned earlier is invalid after a larger
    // request.
    char16_t *buffer(std::size_t units)
    {
        if (m_buffer.size() < units)
            m_buffer.resize(std::max(units, 2 * m_buffer.size()));
        return m_buffer.data();
    }
    void readDelivered(const std::vector<ColumnInfo> &cols, const std::uint8_t *flags);
    void chooseDirect(const std::vector<ColumnInfo> &cols);
    void readDirect(const std::vector<ColumnInfo> &cols, const std::uint8_t *flags);
    void place(std::size_t row, int col);
    void nullAt(std::size_t row, int col);
    void spanAt(std::size_t row, int col, const std::uint8_t *p, std::size_t n, std::uint32_t form);

    // A value goes to the sink at once, or into the current row when the sink takes rows.
    RowValue &slot(int col, RowValue::Kind kind)
    {
        // Only the kind is reset; the other fields of the slot keep whatever an earlier value left
        // until the caller overwrites the ones that kind uses.
        RowValue &v = m_values[std::size_t(col)];
        v.kind = kind;
        return v;
    }
    // Each put* stores into the row's slot when rows are taken whole (or read into targets),
    // otherwise calls the matching sink method on m_out at once.
    void putNull(int col)
    {
        if (m_takesRows)
            slot(col, RowValue::Kind::Null);
        else
            m_out->null(col);
    }
    void putInteger(int col, std::int64_t x)
    {
        if (m_takesRows)
            slot(col, RowValue::Kind::Integer).integer = x;
        else
            m_out->integer(col, x);
    }
    void putReal(int col, double x)
    {
        if (m_takesRows)
            slot(col, RowValue::Kind::Real).real = x;
        else
            m_out->real(col, x);
    }
    void putBoolean(int col, bool x)
    {
        if (m_takesRows)
            slot(col, RowValue::Kind::Boolean).integer = x;
        else
            m_out->boolean(col, x);
    }
    void putDateTime(int col, std::int64_t ms)
    {
        if (m_takesRows)
            slot(col, RowValue::Kind::DateTime).integer = ms;
        else
            m_out->dateTime(col, ms);
    }
    void putBytes(int col, const std::uint8_t *p, std::size_t n)
    {
        if (m_takesRows) {
            RowValue &v = slot(col, RowValue::Kind::Bytes);
            v.bytes = reinterpret_cast<const char *>(p);
            v.size = n;
        } else {
            m_out->bytes(col, reinterpret_cast<const char *>(p), n);
        }
    }
    // No m_takesRows check: only text8 and text16 call this, and only when rows are taken. The
    // slot points into the packet bytes, which are not copied.
    void putInPlace(int col, const std::uint8_t *p, std::size_t n, RowValue::Kind kind)
    {
        RowValue &v = slot(col, kind);
        v.bytes = reinterpret_cast<const char *>(p);
        v.size = n;
    }
    // Decoded text: kept in the row's own text until the row is handed over.
    void putText(int col, const char16_t *d, std::size_t n)
    {
        // Text goes into m_rowText and the slot keeps its offset, not a pointer, because later
        // inserts for other columns may move m_rowText's storage.
        if (!m_takesRows) {
            m_out->text(col, d, n);
            return;
        }
        RowValue &v = slot(col, RowValue::Kind::Text);
        v.integer = std::int64_t(m_rowText.size());
        v.size = n;
        m_rowText.insert(m_rowText.end(), d, d + n);
    }
    // The offsets are turned into pointers only here, after every value of the row has been
    // appended, so no later insert can invalidate them; the text is cleared once the sink has the
    // row.
    void handOverRow()
    {
        for (RowValue &v : m_values)
            if (v.kind == RowValue::Kind::Text)
                v.text = m_rowText.data() + v.integer;
        m_out->row(m_values.data(), m_values.size());
        m_rowText.clear();
    }

    // True when the sink takes whole rows, and also in direct mode, where values that cannot be
    // stored directly are first read into m_values slots for place().
    bool m_takesRows = false;
    // Columns written in place: the sink's targets, the next row, room for rows, span bytes.
    bool m_direct = false;
    std::vector<ColumnTarget> m_targets;
    // Built once per packet by chooseDirect; a Direct kind other than Other means readDirect
    // stores that column without going through readValue.
    struct Step {              // how a column of the packet is read into the targets
        Direct direct = Direct::Other;
        int prefix = 0;        // length bytes of a varying value
        int col = -1;          // its target, -1: not delivered
        void *values = nullptr;
    };
    std::vector<Step> m_steps; // per column of the packet
    // Index of the next row to be written into the targets; readDirect increments it and run()
    // passes the final count to endColumns.
    std::size_t m_row = 0;
    // Rows the targets were sized for in run(); readDirect throws once m_row reaches it.
    std::size_t m_rowRoom = 0;
    // Total bytes referred to by SourceSpan values, reported to the sink by endColumns.
    std::size_t m_spanBytes = 0;
    std::vector<RowValue> m_values;  // the row being read, when the sink takes rows
    std::vector<char16_t> m_rowText; // decoded text of that row

    std::vector<char16_t> m_buffer; // decoded text, grown as needed
    const char16_t *m_table = nullptr; // the code page by byte
};

// Names that are already valid UTF-8 are kept as they are; any other bytes are taken to be in the
// options' code page and converted to UTF-8.
std::string BinaryDecoder::decodeName(std::string_view raw) const
{
    if (isValidUtf8(raw))
        return std::string(raw);
    return toUtf8(decode8(m_o.codePage, raw));
}

// Reads count parameters and always consumes their bytes. With a column it applies WIDTH,
// DECIMALS, SUBTYPE and FIELDNAME; with a null column it only keeps a dataset-level CHANGE_LOG
// array.
void BinaryDecoder::readParams(ColumnInfo *col, int count)
{
    for (int k = 0; k < count; ++k) {
        const std::uint8_t n = m_in.u8("param name");
        const auto *np = m_in.take(n, "param name");
        const std::string_view name(reinterpret_cast<const char *>(np), n);
        const std::uint32_t tw = m_in.u32("param type");
        const int size = sizeOf(tw);
        const std::uint8_t *value = nullptr;
        std::size_t len = 0;
        // An array parameter holds cnt elements of size bytes each. The 64-bit product is compared
        // with what is left before take(), so a large count cannot wrap the size.
        if (tw & kArrayFlag) {
            const std::uint32_t cnt = m_in.u32("param array count");
            const std::uint64_t total = std::uint64_t(cnt) * std::uint64_t(size);
            if (total > m_in.left())
                bad("param array longer than the packet");
            value = m_in.take(std::size_t(total), "param array");
            // Elements are little-endian of 1 to 4 bytes: with size 2, bytes 0x05 0x01 give 0x0105
            // = 261.
            if (!col && name == "CHANGE_LOG" && size >= 1 && size <= 4) {
                m_changeLog.resize(cnt);
                for (std::uint32_t i = 0; i < cnt; ++i) {
                    std::uint32_t v = 0;
                    for (int b = 0; b < size; ++b)
                        v |= std::uint32_t(value[std::size_t(i) * std::size_t(size) + std::size_t(b)]) << (8 * b);
                    m_changeLog[i] = v;
                }
            }
            continue; // other array params (keys) are not needed for the table
        }
        // A varying parameter carries its own length in a 1-, 2- or 4-byte prefix; the prefix
        // width is checked before uN so a bad width gets its own message.
        if (tw & kVarying) {
            if (size != 1 && size != 2 && size != 4)
                bad("param with a bad length prefix");
            const std::uint64_t l = m_in.uN(size, "param length");
            // The full 64-bit length is compared before converting to size_t, so on a 32-bit
            // size_t a large prefix cannot be truncated into a small one.
            if (l > m_in.left())
                bad("param value longer than the packet");
            len = std::size_t(l);
            value = m_in.take(len, "param value");
        } else {
            len = std::size_t(size);
            value = m_in.take(len, "param value");
        }
        // Dataset-level parameters other than CHANGE_LOG are read only to move past them.
        if (!col)
            continue;
        const int base = baseType(tw);
        // Base 2 values are zero-extended and others sign-extended: one byte 0xFF gives 255 for
        // base 2 and -1 otherwise. Lengths other than 1, 2 or 4 give 0.
        auto integerValue = [&]() -> std::int64_t {
            std::int64_t v = 0;
            if (len == 1)
                v = base == 2 ? value[0] : std::int8_t(value[0]);
            else if (len == 2)
                v = base == 2 ? std::int64_t(value[0] | (value[1] << 8)) : std::int64_t(std::int16_t(value[0] | (value[1] << 8)));
            else if (len == 4) {
                const std::uint32_t u = std::uint32_t(value[0]) | (std::uint32_t(value[1]) << 8)
                    | (std::uint32_t(value[2]) << 16) | (std::uint32_t(value[3]) << 24);
                v = base == 2 ? std::int64_t(u) : std::int64_t(std::int32_t(u));
            }
            return v;
        };
        // Trailing NUL bytes are dropped, since string parameters are written with a terminating
        // NUL (see Out::paramString).
        auto stringValue = [&] {
            std::string s(reinterpret_cast<const char *>(value), len);
            while (!s.empty() && s.back() == '\0')
                s.pop_back();
            return s;
        };
        // WIDTH is clamped to 0..2^30 and DECIMALS to 0..64, so a negative or huge value cannot
        // turn into an overflowing size later in run().
        if (name == "WIDTH" && (base == 1 || base == 2)) {
            const std::int64_t w = integerValue();
            col->width = int(std::clamp<std::int64_t>(w, 0, 1 << 30));
        } else if (name == "DECIMALS" && (base == 1 || base == 2)) {
            col->decimals = int(std::clamp<std::int64_t>(integerValue(), 0, 64));
        } else if (name == "SUBTYPE" && base == 9) {
            col->subtype = stringValue();
        } else if (name == "FIELDNAME" && (base == 9 || base == 10)) {
            col->fieldName = decodeName(stringValue());
        }
    }
}

// Sets kind, size, column type and blob kind from the type word. Unsupported structured types and
// unsupported sizes throw here, while the metadata is read, rather than in the middle of the rows.
void BinaryDecoder::classify(ColumnInfo &c)
{
    const std::uint32_t w = c.type;
    const int base = baseType(w);
    const int size = sizeOf(w);
    const bool varying = (w & kVarying) != 0;
    // Nested tables are handled before the composite/array check, so an embedded column is
    // accepted whatever its other flag bits are.
    if (w & kEmbedded) {
        c.kind = Kind::Nested;
        return;
    }
    if ((w & (kComposite | kCompressed | kArrayFlag)) || base == 12 || base == 13 || base == 15)
        bad("ADT, array and reference columns are not supported (column \"" + c.rawName + "\")");
    c.size = size;
    // Throws unless the type word's size is one of the listed values, naming the column in the
    // message.
    auto need = [&](std::initializer_list<int> sizes) {
        for (int s : sizes)
            if (s == size)
                return;
        bad("column \"" + c.rawName + "\" has an unsupported size " + std::to_string(size));
    };
    switch (base) {
    case 1:
        need({1, 2, 4, 8});
        c.kind = Kind::Int;
        c.columnType = size == 1 ? ColumnType::Int8 : size == 2 ? ColumnType::Int16 : size == 4 ? ColumnType::Int32 : ColumnType::Int64;
        break;
    case 2:
        need({1, 2, 4, 8});
        c.kind = Kind::UInt;
        c.columnType = size == 1 ? ColumnType::UInt8 : size == 2 ? ColumnType::UInt16 : size == 4 ? ColumnType::UInt32 : ColumnType::Int64;
        break;
    case 3:
        need({1, 2, 4});
        c.kind = Kind::Bool;
        c.columnType = ColumnType::Boolean;
        break;
    case 4:
        need({8, 10});
        c.kind = size == 8 ? Kind::Float8 : Kind::Float10;
        c.columnType = c.subtype == "Money" ? ColumnType::Currency : ColumnType::Double;
        break;
    // Whatever the type word says, this kind takes 8 bytes in a row: readValue reads a 4-byte
    // float and skips the next 4.
    case 27:
        c.kind = Kind::Single; // an 8-byte slot whatever the type word says
        c.size = 8;
        c.columnType = ColumnType::Double;
        break;
    // BCD values always take 18 bytes (precision, scale/sign and 16 bytes of packed digits),
    // whatever size the type word gives.
    case 5:
    case 18:
        c.kind = Kind::Bcd;
        c.size = 18;
        c.columnType = ColumnType::Bcd;
        break;
    case 6:
        need({4});
        c.kind = Kind::Date;
        c.columnType = ColumnType::Date;
        break;
    case 7:
        need({4});
        c.kind = Kind::Time;
        c.columnType = ColumnType::Time;
        break;
    case 8:
        need({8});
        c.kind = Kind::Timestamp;
        c.columnType = ColumnType::DateTime;
        break;
    // 16 bytes are six 16-bit fields and a 32-bit fraction; 20 adds a 32-bit offset that readValue
    // reads and discards.
    case 17:
    case 36:
        need({16, 20});
        c.kind = Kind::SqlTimestamp;
        c.columnType = ColumnType::DateTime;
        break;
    case 9:
        c.kind = varying ? Kind::AnsiVar : Kind::AnsiFixed;
        if (varying)
            need({1, 2, 4});
        c.columnType = ColumnType::AnsiString;
        break;
    case 10:
        c.kind = varying ? Kind::UniVar : Kind::UniFixed;
        if (varying)
            need({1, 2, 4});
        c.columnType = ColumnType::WideString;
        break;
    // Base 11 is split three ways: fixed-size bytes, a 4-byte-prefixed blob whose SUBTYPE picks
    // memo, wide memo or graphic, or bytes with a 1- or 2-byte prefix.
    case 11:
        if (!varying) {
            c.kind = Kind::BytesFixed;
            c.columnType = ColumnType::Bytes;
        } else if (size == 4) {
            c.kind = Kind::Blob;
            const std::string &s = c.subtype;
            if (s == "Text" || s == "Formatted" || s == "HMemo") {
                c.blob = BlobKind::AnsiMemo;
                c.columnType = ColumnType::Memo;
            } else if (s == "WideText") {
                c.blob = BlobKind::WideMemo;
                c.columnType = ColumnType::WideMemo;
            } else if (s == "Graphics") {
                c.blob = BlobKind::Graphic;
                c.columnType = ColumnType::Graphic;
            } else {
                c.columnType = ColumnType::Blob;
            }
        } else {
            need({1, 2});
            c.kind = Kind::BytesVar;
            c.columnType = ColumnType::Bytes;
        }
        break;
    // A skipped varying column must still have a 1-, 2- or 4-byte prefix, because readValue's Skip
    // case has to read that prefix to step over the value.
    default:
        // Unknown types are dropped, as the loader drops them; their values are skipped.
        c.kind = Kind::Skip;
        if (varying && size != 1 && size != 2 && size != 4)
            bad("column \"" + c.rawName + "\" has a bad length prefix");
        break;
    }
}

// Reads column descriptors until budget columns are used up, nested children included. Example:
// budget 4 with A plain and B embedded over 2 children gives used 1 after A, 2 after B's own
// entry, and 4 after its children, returning {A, B}.
std::vector<ColumnInfo> BinaryDecoder::readLevel(std::size_t budget, int depth, std::size_t &consumed)
{
    if (depth > m_o.limits.maxTableNesting)
        bad("nested tables too deep");
    std::vector<ColumnInfo> cols;
    std::size_t used = 0;
    while (used < budget) {
        if (cols.size() >= m_o.limits.maxColumns)
            bad("too many columns");
        ColumnInfo c;
        // The name is a length byte followed by that many bytes; a zero length is rejected.
        const std::uint8_t n = m_in.u8("column name");
        if (n == 0)
            bad("empty column name");
        const auto *np = m_in.take(n, "column name");
        c.rawName.assign(reinterpret_cast<const char *>(np), n);
        c.type = m_in.u32("column type");
        c.attrs = m_in.u16("column attributes");
        const int params = m_in.u16("column param count");
        readParams(&c, params);
        ++used;
        // For an embedded column, sizeOf gives the number of child columns; it must be at least
        // one and fit in what is left of the parent's budget.
        if (c.type & kEmbedded) {
            const std::size_t below = std::size_t(sizeOf(c.type));
            if (below == 0 || below > budget - used)
                bad("nested table with a bad number of columns");
            std::size_t inner = 0;
            c.children = readLevel(below, depth + 1, inner);
            used += inner;
            // A nested table's own dataset parameters follow its columns; they are read and
            // dropped.
            readParams(nullptr, m_in.u16("dataset param count"));
        }
        classify(c);
        cols.push_back(std::move(c));
    }
    consumed = used;
    return cols;
}

// Trailing NUL bytes of an 8-bit value are trimmed. When rows are taken the raw bytes are kept in
// place; otherwise each byte is mapped through m_table into UTF-16 units.
[[gnu::always_inline]] inline void BinaryDecoder::text8(int col, const std::uint8_t *p, std::size_t n)
{
    while (n > 0 && p[n - 1] == 0)
        --n;
    if (m_takesRows) {
        putInPlace(col, p, n, RowValue::Kind::EightBitInPlace);
        return;
    }
    char16_t *d = buffer(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = m_table[p[i]];
    m_out->text(col, d, n);
}

// An odd byte count cannot be UTF-16 and throws. The fast path needs an even length whose last
// unit is non-zero (both of its bytes are ORed) and no surrogate unit at all, and exists only on
// little-endian hosts.
[[gnu::always_inline]] inline void BinaryDecoder::text16(int col, const std::uint8_t *p, std::size_t n)
{
    if (n % 2 != 0)
        bad("UTF-16 string with an odd number of bytes");
    if constexpr (std::endian::native == std::endian::little) {
        // In place when no trailing NULs need trimming and no surrogate needs repair.
        if (m_takesRows && !hasSurrogate(p, n) && (n == 0 || (p[n - 1] | p[n - 2]) != 0)) {
            putInPlace(col, p, n, RowValue::Kind::Utf16InPlace);
            return;
        }
    }
    // Slow path: the units are copied into the scratch buffer, byte by byte on big-endian hosts so
    // that units come out in host order.
    std::size_t units = n / 2;
    char16_t *d = buffer(units);
    if constexpr (std::endian::native == std::endian::little) {
        if (n != 0)
            std::memcpy(d, p, n);
    } else {
        for (std::size_t i = 0; i < units; ++i)
            d[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    }
    // Trailing zero units are trimmed: the bytes 41 00 42 00 00 00 give 3 units, then 2.
    while (units > 0 && d[units - 1] == 0)
        --units;
    // fixSurrogates runs only when some unit lies in the surrogate range, so plain text skips it.
    bool surrogates = false;
    for (std::size_t i = 0; i < units; ++i)
        surrogates |= (d[i] & 0xF800) == 0xD800;
    if (surrogates)
        fixSurrogates(d, units);
    putText(col, d, units);
}

// A date-time as a double of milliseconds since 0001-01-00 (not 0, an unset value).
inline std::int64_t timestampMsecs(double d)
{
    // The negated range test also rejects NaN, since every comparison with NaN is false. The value
    // must be at least one day's worth of milliseconds.
    if (!(d >= double(kMsPerDay) && d <= 3652060.0 * double(kMsPerDay)))
        bad("timestamp out of range");
    // Rounded to the nearest millisecond and shifted back by one day: d = kMsPerDay + 1500.4 gives
    // 1500, and d = kMsPerDay gives 0.
    return std::int64_t(d + 0.5) - kMsPerDay; // whole milliseconds, positive
}

// The 8 bytes are always read, even when the value is not delivered, so the cursor stays on the
// next value; a stored 0 becomes NULL.
[[gnu::always_inline]] inline void BinaryDecoder::timestamp(int col, bool out)
{
    const std::uint64_t bits = m_in.u64("timestamp");
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!out)
        return;
    if (d == 0)
        putNull(col);
    else
        putDateTime(col, timestampMsecs(d));
}

// Reads one value of a column and, when deliver is set and the column has a sink index, passes it
// on through the put* helpers. Every case consumes exactly the value's bytes either way, since
// rows have no per-value offsets.
void BinaryDecoder::readValue(const ColumnInfo &c, bool deliver)
{
    const int col = c.sinkIndex;
    const bool out = deliver && col >= 0;
    switch (c.kind) {
    // Signed widths are sign-extended into 64 bits: a 2-byte 0xFFFE becomes -2.
    case Kind::Int: {
        std::int64_t v;
        switch (c.size) {
        case 1: v = std::int8_t(m_in.u8("integer")); break;
        case 2: v = std::int16_t(m_in.u16("integer")); break;
        case 4: v = std::int32_t(m_in.u32("integer")); break;
        default: v = std::int64_t(m_in.u64("integer")); break;
        }
        if (out)
            putInteger(col, v);
        return;
    }
    case Kind::UInt: {
        // Only an 8-byte unsigned value can exceed the int64 range; such values throw instead of
        // turning negative.
        const std::uint64_t u = m_in.uN(c.size, "integer");
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            bad("unsigned value out of range");
        if (out)
            putInteger(col, std::int64_t(u));
        return;
    }
    case Kind::Bool: {
        const std::uint64_t u = m_in.uN(c.size, "Boolean");
        if (out)
            putBoolean(col, u != 0);
        return;
    }
    case Kind::Float8: {
        const std::uint64_t bits = m_in.u64("float");
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (out)
            putReal(col, d);
        return;
    }
    case Kind::Float10: {
        // x87 extended: 64-bit mantissa with explicit integer bit, 15-bit exponent, sign.
        const std::uint64_t mant = m_in.u64("extended");
        const std::uint16_t se = m_in.u16("extended");
        // The value is mantissa × 2^(exp − 16383 − 63): mant = 2^63 with exp = 16383 gives 1.0.
        // With exp all ones, a mantissa that is non-zero once its explicit integer bit is shifted
        // out is NaN, otherwise infinity.
        const int exp = se & 0x7FFF;
        double d = 0;
        if (exp == 0x7FFF)
            d = mant << 1 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
        else if (mant != 0)
            d = std::ldexp(double(mant), exp - 16383 - 63);
        if (se & 0x8000)
            d = -d;
        if (out)
            putReal(col, d);
        return;
    }
    case Kind::Single: {
        // The float's bits are the first four bytes of the 8-byte slot; the second read only skips
        // the other four.
        const std::uint32_t bits = m_in.u32("single");
        m_in.u32("single");
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (out)
            putReal(col, double(f));
        return;
    }
    case Kind::Bcd: {
        // Byte 0 is the digit count, byte 1 holds the decimal places in its low six bits and the
        // sign in 0x80, and digits are packed two per byte, high nibble first. Example: precision
        // 4, places 2, digits 0x12 0x34 give 1234 / 100 = 12.34.
        const std::uint8_t *p = m_in.take(18, "BCD");
        const int precision = p[0];
        const int places = p[1] & 0x3F;
        if (precision > 32 || places > precision)
            bad("BCD value with a bad precision");
        double v = 0;
        for (int i = 0; i < precision; ++i) {
            const int digit = (i % 2 == 0) ? (p[2 + i / 2] >> 4) : (p[2 + i / 2] & 0x0F);
            if (digit > 9)
                bad("BCD value with a bad digit");
            v = v * 10 + digit;
        }
        v /= std::pow(10.0, places);
        if (p[1] & 0x80)
            v = -v;
        if (out)
            putReal(col, v);
        return;
    }
    case Kind::Date: {
        // Day 1 maps to 0 milliseconds; 0 is NULL and anything below 0 or above 3652059 throws.
        const auto day = std::int32_t(m_in.u32("date"));
        if (!out)
            return;
        if (day == 0)
            putNull(col); // not a valid date; the engine writes it for an unset date
        else if (day < 0 || day > 3652059)
            bad("date out of range");
        else
            putDateTime(col, std::int64_t(day - 1) * kMsPerDay);
        return;
    }
    case Kind::Time: {
        // A time is milliseconds since midnight and must be below one day.
        const std::uint32_t ms = m_in.u32("time");
        if (ms >= kMsPerDay)
            bad("time of day out of range");
        if (out)
            putDateTime(col, ms);
        return;
    }
    case Kind::Timestamp:
        timestamp(col, out);
        return;
    case Kind::SqlTimestamp: {
        // All six fields and the fraction are read before the delivery check, so undelivered
        // values are still skipped in full.
        const int y = m_in.u16("SQL timestamp"), mo = m_in.u16("SQL timestamp"), da = m_in.u16("SQL timestamp");
        const int h = m_in.u16("SQL timestamp"), mi = m_in.u16("SQL timestamp"), s = m_in.u16("SQL timestamp");
        const std::uint32_t frac = m_in.u32("SQL timestamp");
        if (c.size == 20)
            m_in.u32("SQL timestamp offset");
        if (!out)
            return;
        // An all-zero date is NULL; the time fields are not looked at then.
        if (y == 0 && mo == 0 && da == 0) {
            putNull(col);
            return;
        }
        if (!isValidCivil(y, mo, da) || y < 1 || h > 23 || mi > 59 || s > 59 || frac > 999)
            bad("SQL timestamp out of range");
        // The fraction is added as milliseconds, which is why it must not exceed 999.
        putDateTime(col, daysFromCivil(y, mo, da) * kMsPerDay + ((h * 60 + mi) * 60 + s) * 1000LL + frac);
        return;
    }
    case Kind::AnsiVar:
    case Kind::UniVar:
    case Kind::BytesVar: {
        // The explicit 64-bit comparison comes before the size_t conversion, as in readParams, so
        // a 4-byte or larger prefix cannot be cut down on a 32-bit size_t.
        const std::uint64_t n = m_in.uN(c.size, "string length");
        if (n > m_in.left())
            bad("string longer than the packet");
        const auto *p = m_in.take(std::size_t(n), "string");
        if (!out)
            return;
        if (c.kind == Kind::AnsiVar)
            text8(col, p, std::size_t(n));
        else if (c.kind == Kind::UniVar)
            text16(col, p, std::size_t(n));
        else
            putBytes(col, p, std::size_t(n));
        return;
    }
    case Kind::AnsiFixed:
    case Kind::UniFixed:
    case Kind::BytesFixed: {
        // Fixed wide text takes an even byte count: a 7-byte slot passes 6 bytes to text16, which
        // would otherwise throw on the odd length.
        const auto *p = m_in.take(std::size_t(c.size), "value");
        if (!out)
            return;
        if (c.kind == Kind::AnsiFixed)
            text8(col, p, std::size_t(c.size));
        else if (c.kind == Kind::UniFixed)
            text16(col, p, std::size_t(c.size) & ~std::size_t(1));
        else
            putBytes(col, p, std::size_t(c.size));
        return;
    }
    case Kind::Blob: {
        // A length with its top bit set means the value was not sent and no bytes follow; it is
        // delivered as NULL.
        const std::uint32_t n = m_in.u32("blob length");
        if (n & 0x80000000u) {
            // Not sent (fetched on demand): nothing to show.
            if (out)
                putNull(col);
            return;
        }
        if (n > m_in.left())
            bad("blob longer than the packet");
        const auto *p = m_in.take(n, "blob");
        if (!out)
            return;
        if (c.blob == BlobKind::AnsiMemo)
            text8(col, p, n);
        else if (c.blob == BlobKind::WideMemo)
            text16(col, p, n & ~1u);
        else
            putBytes(col, p, n);
        return;
    }
    case Kind::Nested: {
        // Nested rows are parsed only to step over them (nested columns get no sink index). A
        // count with the top bit set means no rows follow, and the comparison with the bytes left
        // bounds the loop, since each row takes at least its status byte.
        const std::uint32_t n = m_in.u32("nested row count");
        if (n & 0x80000000u)
            return;
        if (n > m_in.left())
            bad("nested row count larger than the packet");
        for (std::uint32_t i = 0; i < n; ++i)
            readRow(c.children, false, 1);
        return;
    }
    case Kind::Skip: {
        // Columns of unknown type are stepped over by their length prefix, or by their fixed size.
        if (c.type & kVarying) {
            const std::uint64_t n = m_in.uN(c.size, "value length");
            if (n > m_in.left())
                bad("value longer than the packet");
            m_in.take(std::size_t(n), "value");
        } else {
            m_in.take(std::size_t(c.size), "value");
        }
        return;
    }
    }
}

// Reads one row: a status byte, then (column count + 3) / 4 flag bytes, then the values of the
// columns whose flags are zero, sending them by the mode run() chose.
void BinaryDecoder::readRow(const std::vector<ColumnInfo> &cols, bool deliver, int depth)
{
    if (depth > m_o.limits.maxTableNesting)
        bad("nested rows too deep");
    const std::uint8_t status = m_in.u8("row status");
    // Two flag bits per column, four columns per byte, lowest bits first: column 5 uses bits 2-3
    // of byte 1. Zero means a value follows; the writer sets 1 for NULL.
    const std::size_t flagBytes = (cols.size() + 3) / 4;
    const std::uint8_t *flags = m_in.take(flagBytes, "row flags");
    // Rows outside the current view (originals, deleted, unused slots) are parsed and dropped,
    // unless a change log has every version gathered to put the view in order.
    const bool current = (status & 0x23) == 0 || (m_order && depth == 0);
    // With a change log every top-level row is delivered and its status passed to the order, which
    // needs all versions to rebuild the view.
    const bool out = deliver && current;
    if (out && m_order)
        m_order->status(status);
    // Direct mode writes into the targets, whole-row mode fills m_values and hands the row over,
    // and otherwise each value goes to m_out between beginRow and endRow.
    if (out && m_direct) {
        readDirect(cols, flags);
        return;
    }
    if (out && m_takesRows) {
        readDelivered(cols, flags);
        handOverRow();
        return;
    }
    if (out) {
        m_out->beginRow();
        readDelivered(cols, flags);
        m_out->endRow();
        return;
    }
    // A dropped row still has to be read up to its end so the next row starts in the right place.
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int bits = (flags[i / 4] >> (2 * (i % 4))) & 3;
        if (bits != 0) {
            // NULL or "not changed" (a value this packet does not carry).
            continue;
        }
        readValue(cols[i], false);
    }
}

// The values of a row that reaches the sink; the common column kinds are read here directly.
// Every delivered column gets exactly one value (a row handed over whole relies on it).
void BinaryDecoder::readDelivered(const std::vector<ColumnInfo> &cols, const std::uint8_t *flags)
{
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const ColumnInfo &c = cols[i];
        // A column with non-zero flags has no bytes in the row; if it is delivered it still gets
        // its single NULL value.
        if (const int bits = (flags[i / 4] >> (2 * (i % 4))) & 3) {
            // NULL or "not changed" (a value this packet does not carry).
            if (c.sinkIndex >= 0) {
                putNull(c.sinkIndex);
                // Flag value 2 (not changed) is reported only while a change log order gathers the
                // rows.
                if (bits == 2 && m_order)
                    m_order->unchanged(c.sinkIndex);
            }
            continue;
        }
        // Undelivered columns are read only to step over their bytes.
        if (c.sinkIndex < 0) {
            readValue(c, false);
            continue;
        }
        // The inline cases cover the same common kinds that chooseDirect stores directly; every
        // other kind, and other sizes of these, go through readValue.
        switch (c.kind) {
        case Kind::Int:
            if (c.size == 4) {
                putInteger(c.sinkIndex, std::int32_t(m_in.u32("integer")));
                continue;
            }
            break;
        case Kind::Float8: {
            const std::uint64_t bits = m_in.u64("float");
            double d;
            std::memcpy(&d, &bits, sizeof d);
            putReal(c.sinkIndex, d);
            continue;
        }
        case Kind::Bool:
            if (c.size == 2) {
                putBoolean(c.sinkIndex, m_in.u16("Boolean") != 0);
                continue;
            }
            break;
        case Kind::Timestamp:
            timestamp(c.sinkIndex, true);
            continue;
        case Kind::AnsiVar:
        case Kind::UniVar: {
            // n comes from a prefix of at most 4 bytes, so it fits size_t and take() alone can
            // check it against the bytes left.
            const std::size_t n = std::size_t(c.size == 1 ? m_in.u8("string length") : m_in.uN(c.size, "string length"));
            const std::uint8_t *p = m_in.take(n, "string");
            if (c.kind == Kind::AnsiVar)
                text8(c.sinkIndex, p, n);
            else
                text16(c.sinkIndex, p, n);
            continue;
        }
        default:
            break;
        }
        readValue(c, true);
    }
}

// A sink's storage may hold other types of the same layout (its own integer or span type): it
// is written bytewise.
template <class T>
inline void store(void *values, std::size_t row, const T &v)
{
    // Row r's value sits at r × sizeof(T) bytes into the target's storage.
    std::memcpy(static_cast<unsigned char *>(values) + row * sizeof v, &v, sizeof v);
}

// Row r's NULL bit is bit r % 64 of word r / 64; memcpy avoids assuming how the sink's storage is
// aligned or typed.
inline void setNullFlag(std::uint64_t *nulls, std::size_t row)
{
    std::uint64_t w;
    std::memcpy(&w, nulls + row / 64, sizeof w);
    w |= std::uint64_t(1) << (row % 64);
    std::memcpy(nulls + row / 64, &w, sizeof w);
}

// Row r's value of a target: zero (null, or a value that goes to the sink's columnValue()).
inline void storeZero(const ColumnTarget &t, std::size_t row)
{
    // Every row slot of a target gets a defined value even when the real value goes elsewhere or
    // is NULL; Form::None has no storage, so nothing is written.
    switch (t.form) {
    case ColumnTarget::Form::None: break;
    case ColumnTarget::Form::Integer: store(t.values, row, std::int64_t(0)); break;
    case ColumnTarget::Form::Real: store(t.values, row, 0.0); break;
    case ColumnTarget::Form::SourceSpan: store(t.values, row, SourceSpan{}); break;
    }
}

// Prepares one Step per packet column. A column is read directly only when its kind and size match
// the form of its sink target; all others fall back to readValue and place().
void BinaryDecoder::chooseDirect(const std::vector<ColumnInfo> &cols)
{
    using Form = ColumnTarget::Form;
    m_steps.assign(cols.size(), Step{});
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const ColumnInfo &c = cols[i];
        Step &s = m_steps[i];
        s.col = c.sinkIndex;
        if (c.sinkIndex < 0)
            continue;
        s.prefix = c.size;
        s.values = m_targets[std::size_t(c.sinkIndex)].values;
        const Form f = m_targets[std::size_t(c.sinkIndex)].form;
        // Example: a 4-byte integer column whose target has Form::Integer becomes Direct::Int32;
        // the same column with a Real target stays Other and is converted through place().
        if (c.kind == Kind::Int && c.size == 4 && f == Form::Integer)
            s.direct = Direct::Int32;
        else if (c.kind == Kind::Float8 && f == Form::Real)
            s.direct = Direct::Float8;
        else if (c.kind == Kind::Bool && c.size == 2 && f == Form::Integer)
            s.direct = Direct::Bool16;
        else if (c.kind == Kind::Timestamp && f == Form::Integer)
            s.direct = Direct::Timestamp;
        else if (c.kind == Kind::UniVar && f == Form::SourceSpan && std::endian::native == std::endian::little)
            s.direct = Direct::Utf16Var;
        else if (c.kind == Kind::AnsiVar && f == Form::SourceSpan)
            s.direct = Direct::AnsiVar;
    }
}

// A target without storage gets NULL through columnValue(); others get a zero value and their NULL
// bit.
void BinaryDecoder::nullAt(std::size_t row, int col)
{
    const ColumnTarget &t = m_targets[std::size_t(col)];
    if (t.form == ColumnTarget::Form::None) {
        const RowValue null{};
        m_sink.columnValue(row, col, null);
        return;
    }
    storeZero(t, row);
    setNullFlag(t.nulls, row);
}

inline void BinaryDecoder::spanAt(std::size_t row, int col, const std::uint8_t *p, std::size_t n, std::uint32_t form)
{
    // The span records the value's offset from the start of the packet and its byte length shifted
    // left by two, with the text form in the low two bits: 10 bytes of UTF-16 give (10 << 2) |
    // kUtf16LE.
    store(m_targets[std::size_t(col)].values, row, SourceSpan{std::uint32_t(p - m_in.data()), std::uint32_t(n << 2) | form});
    m_spanBytes += n;
}

// A value read into the row's slot (readValue, text8, text16) goes to its column's target when
// the target holds it, otherwise to the sink's columnValue().
void BinaryDecoder::place(std::size_t row, int col)
{
    // The slot was just filled by readValue, text8 or text16 for this one column. Values that fit
    // the target's form are stored; the rest are zeroed in the target and passed to columnValue().
    RowValue &v = m_values[std::size_t(col)];
    const ColumnTarget &t = m_targets[std::size_t(col)];
    using Form = ColumnTarget::Form;
    switch (v.kind) {
    case RowValue::Kind::Null:
        if (t.form != Form::None) {
            nullAt(row, col);
            return;
        }
        break;
    case RowValue::Kind::Integer:
    case RowValue::Kind::Boolean:
    case RowValue::Kind::DateTime:
        if (t.form == Form::Integer) {
            store(t.values, row, v.integer);
            return;
        }
        break;
    case RowValue::Kind::Real:
        if (t.form == Form::Real) {
            store(t.values, row, v.real);
            return;
        }
        break;
    case RowValue::Kind::Utf16InPlace:
    case RowValue::Kind::EightBitInPlace:
        if (t.form == Form::SourceSpan && v.size <= SourceSpan::kMaxLength) {
            spanAt(row, col, reinterpret_cast<const std::uint8_t *>(v.bytes), v.size,
                   v.kind == RowValue::Kind::Utf16InPlace ? SourceSpan::kUtf16LE : SourceSpan::kEightBit);
            return;
        }
        break;
    case RowValue::Kind::Text:
        // The offset kept by putText is resolved here; m_rowText holds only this value, since it
        // is cleared after each placed value.
        v.text = m_rowText.data() + v.integer;
        break;
    case RowValue::Kind::Bytes:
        break;
    }
    // Reached for NULL without storage, bytes, text, values of another form, and in-place text
    // longer than a span can hold.
    storeZero(t, row);
    m_sink.columnValue(row, col, v);
    m_rowText.clear();
}

// Bytes of a row read in place through a local cursor (which the bytewise stores cannot
// touch); throws as In does when they run out.
[[gnu::always_inline]] inline const std::uint8_t *takeAt(const std::uint8_t *&at, const std::uint8_t *end, std::size_t k,
                                                         const char *what)
{
    // Compared as k > end - at, so a large k cannot wrap the pointer arithmetic.
    if (k > std::size_t(end - at))
        truncated(what);
    const std::uint8_t *p = at;
    at += k;
    return p;
}

template <class T>
[[gnu::always_inline]] inline T readAt(const std::uint8_t *&at, const std::uint8_t *end, const char *what)
{
    return loadLE<T>(takeAt(at, end, sizeof(T), what));
}

// The length prefix of a varying value (1, 2 or 4 bytes).
[[gnu::always_inline]] inline std::size_t lengthAt(const std::uint8_t *&at, const std::uint8_t *end, int prefix)
{
    // Any prefix other than 1 or 2 is read as 4 bytes; chooseDirect only sets string steps for
    // kinds classify limited to 1-, 2- or 4-byte prefixes.
    if (prefix == 1)
        return readAt<std::uint8_t>(at, end, "string length");
    if (prefix == 2)
        return readAt<std::uint16_t>(at, end, "string length");
    return readAt<std::uint32_t>(at, end, "string length");
}

// A row written straight into the sink's column targets.
void BinaryDecoder::readDirect(const std::vector<ColumnInfo> &cols, const std::uint8_t *flags)
{
    // Reads a row into the sink's targets through a local cursor and writes the position back to
    // m_in once the row is done. Values that cannot be stored directly are read into m_values and
    // moved by place().
    const std::size_t row = m_row;
    if (row >= m_rowRoom)
        bad("more rows than the packet has room for");
    const Step *const steps = m_steps.data();
    const std::size_t count = m_steps.size();
    const std::uint8_t *const base = m_in.data();
    // The packet's end is found from the In cursor, so the local reads stop at the same limit as
    // m_in.
    const std::uint8_t *const end = base + m_in.pos() + m_in.left();
    const std::uint8_t *at = base + m_in.pos();
    std::size_t spanBytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Step &step = steps[i];
        const int bits = (flags[i / 4] >> (2 * (i % 4))) & 3;
        const int col = step.col;
        if (bits != 0) {
            // NULL or "not changed" (a value this packet does not carry)
            if (col >= 0)
                nullAt(row, col);
            continue;
        }
        void *const values = step.values;
        switch (step.direct) {
        case Direct::Int32:
            store(values, row, std::int64_t(std::int32_t(readAt<std::uint32_t>(at, end, "integer"))));
            continue;
        case Direct::Float8:
            // The eight bytes are stored as they are, which is the double's bit pattern in a Real
            // target.
            store(values, row, readAt<std::uint64_t>(at, end, "float")); // the double's bits
            continue;
        case Direct::Bool16:
            store(values, row, std::int64_t(readAt<std::uint16_t>(at, end, "Boolean") != 0));
            continue;
        case Direct::Timestamp: {
            const std::uint64_t b = readAt<std::uint64_t>(at, end, "timestamp");
            double d;
            std::memcpy(&d, &b, sizeof d);
            // As in timestamp(), 0 is NULL; any other value must pass timestampMsecs' range check
            // or the row throws.
            if (d == 0)
                nullAt(row, col);
            else
                store(values, row, timestampMsecs(d));
            continue;
        }
        case Direct::Utf16Var: {
            const std::size_t n = lengthAt(at, end, step.prefix);
            const std::uint8_t *p = takeAt(at, end, n, "string");
            // Stored as a span only if the length is even, fits a span, does not end in a zero
            // unit and holds no surrogate. Otherwise text16 trims, repairs or throws, and place()
            // takes the result.
            if (n % 2 == 0 && n <= SourceSpan::kMaxLength && (n == 0 || (p[n - 1] | p[n - 2]) != 0) && !hasSurrogate(p, n)) {
                store(values, row, SourceSpan{std::uint32_t(p - base), std::uint32_t(n << 2) | SourceSpan::kUtf16LE});
                spanBytes += n;
                continue;
            }
            text16(col, p, n);
            break;
        }
        case Direct::AnsiVar: {
            std::size_t n = lengthAt(at, end, step.prefix);
            const std::uint8_t *p = takeAt(at, end, n, "string");
            // Trailing NULs are trimmed before the span is made, so only a value longer than a
            // span can hold reaches text8, which then keeps it in place for place() to pass to
            // columnValue().
            while (n > 0 && p[n - 1] == 0)
                --n;
            if (n <= SourceSpan::kMaxLength) {
                store(values, row, SourceSpan{std::uint32_t(p - base), std::uint32_t(n << 2) | SourceSpan::kEightBit});
                spanBytes += n;
                continue;
            }
            text8(col, p, n);
            break;
        }
        case Direct::Other:
            // m_in is moved to the local cursor before readValue and the local cursor is taken
            // back from m_in afterwards, because readValue reads through m_in.
            m_in.seek(std::size_t(at - base));
            readValue(cols[i], col >= 0);
            at = base + m_in.pos();
            if (col < 0)
                continue;
            break;
        }
        place(row, col);
    }
    // Without this the next row would start where the previous one began.
    m_in.seek(std::size_t(at - base));
    m_spanBytes += spanBytes;
    m_row = row + 1;
}

// Reads the packet from header to last row and fails unless every byte is used.
void BinaryDecoder::run()
{
    // Checked before anything else, while nothing has been read and left() is the whole packet.
    if (m_in.left() > m_o.limits.maxPacketBytes)
        bad("packet larger than the limit");
    // Both magic numbers are read little-endian and accepted the same way.
    const std::uint32_t magic = m_in.u32("header");
    if (magic != kMagic && magic != kLegacyMagic)
        bad("wrong magic number");
    const int major = m_in.u16("header");
    const int minor = m_in.u16("header");
    if (major > 3 || minor > 3)
        bad("unsupported version " + std::to_string(major) + "." + std::to_string(minor));
    const std::uint32_t headerSize = m_in.u32("header");
    const std::size_t columnCount = m_in.u16("header");
    const std::uint32_t rowCount = m_in.u32("header");
    const std::uint32_t flags = m_in.u32("header");
    const std::uint16_t dataOffset = m_in.u16("header");
    // The header fields take 24 bytes, so left() + 24 is the packet size and the declared header
    // size must lie between 24 and that.
    if (headerSize < 24 || headerSize > m_in.left() + 24)
        bad("bad header size");
    // Bit 1 of the flags says the metadata is present; without it the columns cannot be known.
    if (!(flags & 1))
        bad("the packet has no metadata (a continuation packet cannot be read alone)");
    if (rowCount > m_o.limits.maxPacketRows)
        bad("too many rows");
    // Skips whatever header bytes lie past the 24 read above.
    m_in.seek(headerSize);
    std::size_t consumed = 0;
    // The header's column count covers nested children too; cols holds only the top-level columns,
    // whose count sets each row's flag bytes.
    std::vector<ColumnInfo> cols = readLevel(columnCount, 0, consumed);
    // Dataset-level parameters come here, and CHANGE_LOG among them is kept in m_changeLog.
    readParams(nullptr, m_in.u16("dataset param count"));
    // With bit 2 set, the header's data offset must be exactly where the metadata ends;
    // writePacket clears the bit when the offset does not fit 16 bits.
    if ((flags & 2) && dataOffset != m_in.pos())
        bad("data offset does not match the metadata");

    std::vector<Column> out;
    std::set<std::string> used;
    // Nested and skipped columns get no sink index, so their values are read but never delivered.
    for (ColumnInfo &c : cols) {
        if (c.kind == Kind::Nested || c.kind == Kind::Skip)
            continue;
        Column col;
        std::string name = decodeName(c.rawName);
        // A raw name of exactly 31 bytes with a FIELDNAME parameter takes the full name from it,
        // which is how writePacket stores names longer than 31 bytes.
        if (c.rawName.size() == 31 && !c.fieldName.empty())
            name = c.fieldName;
        if (name.find('\0') != std::string::npos)
            bad("a column name contains a NUL character");
        // Repeated names get the first free numeric suffix: ID, ID, ID become ID, ID_1, ID_2.
        if (used.count(name)) {
            int k = 1;
            while (used.count(name + "_" + std::to_string(k)))
                ++k;
            name += "_" + std::to_string(k);
        }
        used.insert(name);
        col.name = name;
        col.type = c.columnType;
        col.autoIncrement = c.subtype == "Autoinc";
        // Attribute 0x2 marks a column read-only and 0x4 required; an Autoinc subtype is read-only
        // as well.
        col.readOnly = (c.attrs & 0x2) != 0 || col.autoIncrement;
        col.required = (c.attrs & 0x4) != 0;
        // WIDTH counts bytes, so a wide string's size is half of it; without WIDTH, fixed byte and
        // 8-bit string columns use their slot size.
        if (c.width > 0) {
            if (col.type == ColumnType::AnsiString || col.type == ColumnType::Bytes)
                col.size = c.width;
            else if (col.type == ColumnType::WideString)
                col.size = c.width / 2;
        } else if (c.kind == Kind::BytesFixed || c.kind == Kind::AnsiFixed) {
            col.size = c.size;
        }
        // Sink indices follow the order of the delivered columns, which may differ from packet
        // positions once columns are skipped.
        c.sinkIndex = int(out.size());
        out.push_back(std::move(col));
    }
    // The byte-to-unit table of the code page, used by text8 when 8-bit text is decoded rather
    // than kept in place.
    m_table = decodeTable(m_o.codePage);
    m_sink.setColumns(out);
    // When the change log calls for reordering, rows are gathered in the order's own row store and
    // handed to the real sink at the end; direct and whole-row modes then stay off.
    if (ChangeLogOrder::reorders(m_changeLog)) {
        m_order.emplace(std::move(m_changeLog));
        m_order->rows().setColumns(out);
        m_out = &m_order->rows();
    }
    // One slot per delivered column, used by whole-row and direct modes.
    m_values.assign(out.size(), RowValue{});
    // every row takes at least its status and flags, so no more rows than this can follow
    const std::size_t minRow = 1 + (cols.size() + 3) / 4;
    // Each row takes at least a status byte and its flag bytes, so the bytes left bound the row
    // count: 10 columns give 1 + 3 = 4 bytes per row, and 100 bytes left allow at most 25 rows.
    const std::size_t rowRoom = std::min<std::size_t>(rowCount, m_in.left() / minRow);
    if (!m_order) {
        m_targets.assign(out.size(), ColumnTarget{});
        // The sink gets the whole packet, header included, so span offsets made by spanAt
        // (relative to m_in.data()) point into this view; it returns true when it offers column
        // targets.
        m_direct = m_sink.takeColumns(std::string_view(reinterpret_cast<const char *>(m_in.data()), m_in.pos() + m_in.left()),
                                      rowRoom, m_targets.data());
        // Direct mode needs whole-row slots too, because its fallback paths write values into
        // m_values for place().
        m_takesRows = m_direct || m_sink.takesRows();
    }
    if (m_direct) {
        m_rowRoom = rowRoom;
        chooseDirect(cols);
    } else {
        // Sinks that do not take columns get a reserve hint of at most rowRoom rows.
        m_out->reserve(rowRoom);
    }
    // Exactly rowCount rows are read, top-level rows delivered and the rest dropped inside
    // readRow.
    for (std::uint32_t r = 0; r < rowCount; ++r)
        readRow(cols, true, 0);
    // Bytes left after the last row are an error, not ignored.
    if (m_in.left() != 0)
        bad(std::to_string(m_in.left()) + " bytes after the last row");
    if (m_direct)
        m_sink.endColumns(m_row, m_spanBytes);
    // The gathered rows go to the real sink only after every row has been read.
    if (m_order)
        m_order->deliver(m_sink);
}

// ---------------------------------------------------------------- writer

class Out {
public:
    // Appends little-endian values to s, one byte at a time, so the output does not depend on host
    // byte order.
    std::string s;
    void u8(std::uint8_t v) { s.push_back(char(v)); }
    void u16(std::uint16_t v)
    {
        s.push_back(char(v & 0xFF));
        s.push_back(char(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s.push_back(char((v >> (8 * i)) & 0xFF));
    }
    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            s.push_back(char((v >> (8 * i)) & 0xFF));
    }
    void uN(std::uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            s.push_back(char((v >> (8 * i)) & 0xFF));
    }
    // Names are written behind a single length byte, so callers keep them at most 255 bytes;
    // writePacket cuts column names to 31.
    void name(std::string_view n)
    {
        u8(std::uint8_t(n.size()));
        s.append(n);
    }
    // Type word 0x00010004 reads back as base 1, size 4: a signed 4-byte integer parameter, as
    // readParams expects for WIDTH and DECIMALS.
    void paramInt(std::string_view n, std::int32_t v)
    {
        name(n);
        u32(0x00010004);
        u32(std::uint32_t(v));
    }
    // Type word 0x00490002 is a base 9 varying string with a 2-byte prefix; the length counts the
    // terminating NUL, which readParams' stringValue trims. roundTrip only sets the top bit of the
    // type word.
    void paramString(std::string_view n, std::string_view v, bool roundTrip = false)
    {
        name(n);
        u32(0x00490002 | (roundTrip ? 0x80000000u : 0));
        u16(std::uint16_t(v.size() + 1));
        s.append(v);
        s.push_back('\0');
    }
};

// Output layout chosen for one table column: its type word, prefix size and the WIDTH, DECIMALS
// and SUBTYPE parameters, each written only when non-zero or non-null.
struct WriteColumn {
    const Column *col;
    std::uint32_t type = 0;
    int prefix = 0;     // varying prefix bytes
    int width = 0;      // WIDTH param (bytes for UTF-16)
    int decimals = 0;
    const char *subtype = nullptr;
};

int placesOf(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    const char *dot = std::strchr(buf, '.');
    if (!dot || std::strchr(buf, 'e'))
        return 0;
    return int(std::strlen(dot + 1));
}

// Writes the 18-byte BCD layout readValue reads back: digit count, places with sign bit, then
// digits packed two per byte.
void writeBcd(Out &o, double v, int places)
{
    if (!std::isfinite(v))
        throw ProtocolError("a BCD value cannot be NaN or infinite");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, std::fabs(v));
    std::string digits;
    for (const char *p = buf; *p; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    // Leading zeros are dropped but at least places + 1 digits stay: -0.05 with 2 places formats
    // as 0.05, keeps all three digits 005, and reads back as 5 / 100.
    std::size_t lead = 0;
    while (lead + 1 + std::size_t(places) < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    if (digits.size() > 32)
        throw ProtocolError("a BCD value has more than 32 digits");
    std::uint8_t b[18] = {};
    b[0] = std::uint8_t(digits.size());
    // The sign bit is set only when some digit is non-zero, so a negative value that rounds to
    // zero is written without a sign.
    b[1] = std::uint8_t(places | (v < 0 && std::strspn(digits.c_str(), "0") != digits.size() ? 0x80 : 0));
    // Even-indexed digits go to the high nibble: 12.34 with 2 places gives bytes 0x12 0x34.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int d = digits[i] - '0';
        b[2 + i / 2] |= std::uint8_t(i % 2 == 0 ? d << 4 : d);
    }
    o.s.append(reinterpret_cast<const char *>(b), 18);
}

// Each unit is split into low and high byte explicitly, so the output is UTF-16LE on any host.
void appendUtf16LE(std::string &out, std::u16string_view s)
{
    const std::size_t base = out.size();
    out.resize(base + 2 * s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        out[base + 2 * i] = char(s[i] & 0xFF);
        out[base + 2 * i + 1] = char(s[i] >> 8);
    }
}

// Names the row and column whose cell cannot be written as its column type.
[[noreturn]] void cellMismatch(const Column &c, std::size_t row)
{
    throw ProtocolError("table cell (" + std::to_string(row) + ", " + c.name + ") does not fit its column type "
                        + columnTypeName(c.type));
}

} // namespace

// The first four bytes are compared with both magic numbers read little-endian. Otherwise a UTF-8
// byte-order mark and ASCII whitespace are skipped and a '<' means XML; anything else, empty input
// included, throws.
PacketForm detectPacket(std::string_view bytes)
{
    if (bytes.size() >= 4) {
        const auto *u = reinterpret_cast<const unsigned char *>(bytes.data());
        const std::uint32_t m = std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16)
            | (std::uint32_t(u[3]) << 24);
        if (m == kMagic || m == kLegacyMagic)
            return PacketForm::Binary;
    }
    std::size_t i = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (i < bytes.size() && bytes[i] == '<')
        return PacketForm::Xml;
    throw ProtocolError("not a dataset packet (neither the binary magic number nor XML)");
}

// The decoder lives only for this call, so its buffers and targets do not outlast the packet.
void decodeBinaryPacket(std::string_view bytes, RowSink &sink, const PacketOptions &options)
{
    BinaryDecoder(bytes, sink, options).run();
}

// Chooses binary or XML decoding by detectPacket, which throws for anything else.
void decodePacket(std::string_view bytes, RowSink &sink, const PacketOptions &options)
{
    if (detectPacket(bytes) == PacketForm::Binary)
        decodeBinaryPacket(bytes, sink, options);
    else
        decodeXmlPacket(bytes, sink, options);
}

// Decodes into a TableBuilder sink and returns the table it gathered.
Table readPacket(std::string_view bytes, const PacketOptions &options)
{
    TableBuilder b;
    decodePacket(bytes, b, options);
    return b.take();
}

// Builds a binary packet from a table: the limits are checked first, then a type word is chosen
// per column, the header and metadata are written, and then each row's status, flags and values
// follow.
std::string writePacket(const Table &table, const PacketOptions &options)
{
    if (table.columns.empty())
        throw ProtocolError("a dataset packet needs at least one column");
    if (table.columns.size() > 0xFFFF)
        throw ProtocolError("too many columns for a dataset packet");
    if (table.rows.size() > 0xFFFFFFFFu)
        throw ProtocolError("too many rows for a dataset packet");
    // Called before any column layout is derived; the std::get calls below take each non-null cell
    // to hold the alternative its column type uses.
    table.check();

    std::vector<WriteColumn> cols;
    for (std::size_t ci = 0; ci < table.columns.size(); ++ci) {
        const Column &c = table.columns[ci];
        WriteColumn w{&c};
        std::size_t longest = 0;
        // Sets longest to the largest measured non-null cell of the column, used to pick a width
        // and prefix size.
        auto scan = [&](auto measure) {
            for (const auto &row : table.rows)
                if (!std::holds_alternative<std::monostate>(row[ci]))
                    longest = std::max(longest, measure(row[ci]));
        };
        switch (c.type) {
        case ColumnType::Int8: w.type = 0x00010001; break;
        case ColumnType::Int16: w.type = 0x00010002; break;
        // Auto-increment integers are marked by an Autoinc subtype, which run() reads back as
        // autoIncrement and read-only.
        case ColumnType::Int32: w.type = 0x00010004; if (c.autoIncrement) w.subtype = "Autoinc"; break;
        case ColumnType::Int64: w.type = 0x00010008; break;
        case ColumnType::UInt8: w.type = 0x00020001; break;
        case ColumnType::UInt16: w.type = 0x00020002; break;
        case ColumnType::UInt32: w.type = 0x00020004; break;
        case ColumnType::Boolean: w.type = 0x00030002; break;
        case ColumnType::Double: w.type = 0x00040008; break;
        case ColumnType::Currency: w.type = 0x00040008; w.subtype = "Money"; break;
        // BCD columns get WIDTH 32 and, as DECIMALS, the most decimal places seen in any of their
        // values, so every value is written with the same scale.
        case ColumnType::Bcd:
            w.type = 0x00050012;
            w.width = 32;
            for (const auto &row : table.rows)
                if (const auto *d = std::get_if<double>(&row[ci]))
                    w.decimals = std::max(w.decimals, placesOf(*d));
            break;
        case ColumnType::Date: w.type = 0x00060004; break;
        case ColumnType::Time: w.type = 0x00070004; break;
        case ColumnType::DateTime: w.type = 0x00080008; break;
        case ColumnType::AnsiString:
            scan([&](const Cell &v) { return encode8(options.codePage, std::get<std::u16string>(v)).size(); });
            // WIDTH is the largest of the declared size, the longest encoded value and 1; beyond
            // 0xFFFF bytes no 2-byte prefix can hold the length.
            w.width = int(std::max<std::size_t>({std::size_t(std::max(c.size, 0)), longest, 1}));
            if (w.width > 0xFFFF)
                throw ProtocolError("column " + c.name + " holds text too long for a string column");
            // A width below 255 gets a 1-byte prefix and anything else a 2-byte one: a longest
            // value of 300 bytes takes 2.
            w.prefix = w.width < 255 ? 1 : 2;
            w.type = 0x00490000 | std::uint32_t(w.prefix);
            break;
        case ColumnType::WideString:
            scan([](const Cell &v) { return std::get<std::u16string>(v).size(); });
            // For wide strings WIDTH counts bytes, twice the longest length in UTF-16 units, which
            // run() halves again when reading.
            w.width = 2 * int(std::max<std::size_t>({std::size_t(std::max(c.size, 0)), longest, 1}));
            if (w.width > 0xFFFF)
                throw ProtocolError("column " + c.name + " holds text too long for a string column");
            w.prefix = w.width < 255 ? 1 : 2;
            w.type = 0x004A0000 | std::uint32_t(w.prefix);
            break;
        case ColumnType::Bytes:
            scan([](const Cell &v) { return std::get<std::string>(v).size(); });
            w.width = int(std::max<std::size_t>({std::size_t(std::max(c.size, 0)), longest, 1}));
            if (w.width > 0xFFFF)
                throw ProtocolError("column " + c.name + " holds bytes too long for a byte column");
            w.prefix = w.width < 255 ? 1 : 2;
            w.type = 0x004B0000 | std::uint32_t(w.prefix);
            w.subtype = "Binary";
            break;
        // Blob-like columns share type word 0x004B0004, a 4-byte prefix, and differ only in
        // SUBTYPE, which classify maps back to the same column types.
        case ColumnType::Blob: w.type = 0x004B0004; w.prefix = 4; w.subtype = "Binary"; break;
        case ColumnType::Memo: w.type = 0x004B0004; w.prefix = 4; w.subtype = "Text"; break;
        case ColumnType::WideMemo: w.type = 0x004B0004; w.prefix = 4; w.subtype = "WideText"; break;
        case ColumnType::Graphic: w.type = 0x004B0004; w.prefix = 4; w.subtype = "Graphics"; break;
        }
        cols.push_back(w);
    }

    Out o;
    // Version 1.0, header size 24, and flags 3: metadata present and data offset valid.
    o.u32(kMagic);
    o.u16(1);
    o.u16(0);
    o.u32(24);
    o.u16(std::uint16_t(cols.size()));
    o.u32(std::uint32_t(table.rows.size()));
    o.u32(3);
    o.u16(0); // data offset, filled in below
    for (const WriteColumn &w : cols) {
        const Column &c = *w.col;
        std::string name = c.name;
        bool longName = false;
        if (name.empty() || name.find('\0') != std::string::npos)
            throw ProtocolError("a column needs a name without NUL characters");
        // Names longer than 31 bytes are cut to 31 and the full name goes into a FIELDNAME
        // parameter, which run() uses when a raw name is exactly 31 bytes.
        if (name.size() > 31) {
            longName = true;
            name.resize(31);
        }
        o.name(name);
        o.u32(w.type);
        std::uint16_t attrs = 0;
        // Auto-increment columns are always marked read-only and never required.
        if (c.readOnly || c.autoIncrement)
            attrs |= 0x2;
        if (c.required && !c.autoIncrement)
            attrs |= 0x4;
        o.u16(attrs);
        // The count must match the parameters written below, one for each condition.
        const int params = (longName ? 1 : 0) + (w.width ? 1 : 0) + (w.decimals ? 1 : 0) + (w.subtype ? 1 : 0);
        o.u16(std::uint16_t(params));
        if (longName)
            o.paramString("FIELDNAME", c.name, true);
        if (w.width)
            o.paramInt("WIDTH", w.width);
        if (w.decimals)
            o.paramInt("DECIMALS", w.decimals);
        if (w.subtype)
            o.paramString("SUBTYPE", w.subtype);
    }
    o.u16(0); // dataset params
    // Header bytes 22-23 hold the data offset, the end of the metadata.
    const std::size_t dataOffset = o.s.size();
    if (dataOffset <= 0xFFFF) {
        o.s[22] = char(dataOffset & 0xFF);
        o.s[23] = char(dataOffset >> 8);
    } else {
        o.s[18] = 1; // rows found by parsing the metadata
    }

    // Flag bytes are laid out as readRow expects: two bits per column, four per byte.
    const std::size_t flagBytes = (cols.size() + 3) / 4;
    std::string text8;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto &row = table.rows[r];
        // Status 0 marks a current row, which readRow delivers.
        o.u8(0);
        const std::size_t flagsAt = o.s.size();
        o.s.append(flagBytes, '\0');
        for (std::size_t ci = 0; ci < cols.size(); ++ci) {
            const Cell &cell = row[ci];
            const WriteColumn &w = cols[ci];
            const Column &c = *w.col;
            if (std::holds_alternative<std::monostate>(cell)) {
                // Flag value 1 marks NULL, and no value bytes follow for that column.
                o.s[flagsAt + ci / 4] = char(o.s[flagsAt + ci / 4] | (1 << (2 * (ci % 4))));
                continue;
            }
            switch (c.type) {
            case ColumnType::Int8: case ColumnType::Int16: case ColumnType::Int32: case ColumnType::Int64:
            case ColumnType::UInt8: case ColumnType::UInt16: case ColumnType::UInt32: {
                const std::int64_t v = std::get<std::int64_t>(cell);
                // The width comes from the type word's low 16 bits and signedness from its base;
                // the range is checked before writing, so a truncated value is never written.
                const int bytes = int(w.type & 0xFFFF);
                const bool isUnsigned = baseType(w.type) == 2;
                std::int64_t lo = isUnsigned ? 0 : std::numeric_limits<std::int64_t>::min();
                std::int64_t hi = std::numeric_limits<std::int64_t>::max();
                if (bytes < 8) {
                    // Example: Int16 gives -32768..32767 and UInt8 gives 0..255, so 40000 in an
                    // Int16 column throws.
                    hi = isUnsigned ? (std::int64_t(1) << (8 * bytes)) - 1 : (std::int64_t(1) << (8 * bytes - 1)) - 1;
                    lo = isUnsigned ? 0 : -(std::int64_t(1) << (8 * bytes - 1));
                }
                if (v < lo || v > hi)
                    throw ProtocolError("value " + std::to_string(v) + " does not fit column " + c.name);
                // Negative values are written as their low bytes in two's complement, which
                // readValue sign-extends back.
                o.uN(std::uint64_t(v), bytes);
                break;
            }
            case ColumnType::Boolean: o.u16(std::get<bool>(cell) ? 1 : 0); break;
            case ColumnType::Double:
            case ColumnType::Currency: {
                const double d = std::get<double>(cell);
                std::uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                o.u64(bits);
                break;
            }
            case ColumnType::Bcd: writeBcd(o, std::get<double>(cell), w.decimals); break;
            case ColumnType::Date: {
                // floorDiv rounds down, so -1 ms falls on the day before day 1 and is rejected; 0
                // ms becomes day 1, which reads back as 0.
                const std::int64_t day = floorDiv(std::get<std::int64_t>(cell), kMsPerDay) + 1;
                if (day < 1 || day > 3652059)
                    throw ProtocolError("date out of range in column " + c.name);
                o.u32(std::uint32_t(day));
                break;
            }
            case ColumnType::Time: {
                const std::int64_t ms = std::get<std::int64_t>(cell);
                if (ms < 0 || ms >= kMsPerDay)
                    throw ProtocolError("time of day out of range in column " + c.name);
                o.u32(std::uint32_t(ms));
                break;
            }
            case ColumnType::DateTime: {
                const std::int64_t ms = std::get<std::int64_t>(cell);
                if (ms < 0 || ms >= 3652059LL * kMsPerDay)
                    throw ProtocolError("date-time out of range in column " + c.name);
                // The inverse of timestampMsecs: one day is added so that 0 ms is stored as one
                // day's worth of milliseconds, never as the 0 that reads back as NULL.
                const double d = double(ms + kMsPerDay);
                std::uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                o.u64(bits);
                break;
            }
            case ColumnType::AnsiString:
            case ColumnType::Memo:
                // Memo columns share this path; their 4-byte prefix comes from w.prefix.
                text8 = encode8(options.codePage, std::get<std::u16string>(cell));
                o.uN(text8.size(), w.prefix);
                o.s += text8;
                break;
            case ColumnType::WideString:
            case ColumnType::WideMemo: {
                const auto &s = std::get<std::u16string>(cell);
                // The prefix counts bytes, twice the number of UTF-16 units.
                o.uN(2 * s.size(), w.prefix);
                appendUtf16LE(o.s, s);
                break;
            }
            case ColumnType::Bytes:
            case ColumnType::Blob:
            case ColumnType::Graphic: {
                const auto &b = std::get<std::string>(cell);
                // The limit keeps the length's top bit clear, since readValue treats a blob length
                // with that bit set as a value that was not sent.
                if (b.size() > 0x7FFFFFFFu)
                    throw ProtocolError("blob too large in column " + c.name);
                o.uN(b.size(), w.prefix);
                o.s += b;
                break;
            }
            default: cellMismatch(c, r);
            }
        }
    }
    // The buffer is moved out, not copied, once every row is written.
    return std::move(o.s);
}

} // namespace dsnap
