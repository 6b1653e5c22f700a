#pragma once
// Fields of DBX rows (parameter rows and reader rows): header byte, packed numbers, row
// strings, bytes, timestamps and JSON blocks. Rows carry no type tags; the caller knows each
// field's DBX type from the prepare reply or the column descriptors.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dsnap {

namespace header {
constexpr std::uint8_t Null = 0xC0;
constexpr std::uint8_t True = 0x60;
constexpr std::uint8_t False = 0x20;
constexpr std::uint8_t Callback = 0x02;
constexpr std::uint8_t Big = 0x10;
constexpr std::uint8_t BigMore = 0x50;
constexpr std::uint8_t Json = 0x40;
constexpr std::uint8_t LegacyBlob = 0x08;
constexpr std::uint8_t LegacyRef = 0x0C;
} // namespace header

enum class FieldForm { Null, Tiny, Callback, Big, Json, LegacyBlob, LegacyRef };

// One field as it sits in a row: its form, the 0x40 flag and a view of its payload.
struct RawField {
    FieldForm form = FieldForm::Null;
    bool flag = false;                 // non-negative / true / "continued"
    const std::uint8_t *data = nullptr; // payload (inside the row buffer)
    std::size_t size = 0;
    std::uint32_t legacyLength = 0;    // total length announced by 0x08/0x0C headers

    bool isNull() const { return form == FieldForm::Null; }
    // For string and byte types: only a prefix is here, the rest comes with more_blob. (For
    // numbers the same flag means non-negative.)
    bool isPartial() const
    {
        return form == FieldForm::LegacyBlob || form == FieldForm::LegacyRef
            || ((form == FieldForm::Tiny || form == FieldForm::Big) && flag);
    }
    std::string_view view() const { return {reinterpret_cast<const char *>(data), size}; }
};

// Walks the fields of a row buffer. Never reads outside it; throws ProtocolError on a
// truncated or corrupt field.
class RowReader {
public:
    RowReader(const std::uint8_t *data, std::size_t size) : m_p(data), m_n(size) {}
    explicit RowReader(std::string_view bytes)
        : m_p(reinterpret_cast<const std::uint8_t *>(bytes.data())), m_n(bytes.size()) {}

    bool atEnd() const { return m_pos >= m_n; }
    std::size_t offset() const { return m_pos; }
    RawField next();
    void skip(std::size_t fields);

private:
    const std::uint8_t *m_p;
    std::size_t m_n;
    std::size_t m_pos = 0;
};

// Value decoders; each throws ProtocolError when the field's form does not fit the type.
std::int64_t decodeInteger(const RawField &f);
double decodeDouble(const RawField &f);
float decodeSingle(const RawField &f);
bool decodeBoolean(const RawField &f);
// TimeStamp / DateTime field -> milliseconds since 0001-01-01.
std::int64_t decodeTimestamp(const RawField &f);
// Date field (y*512+m*32+d) -> milliseconds since 0001-01-01.
std::int64_t decodeDate(const RawField &f);
// Row-string bytes (no header) -> UTF-16, appended; lone surrogates become U+FFFD.
void appendRowString(const std::uint8_t *data, std::size_t n, std::u16string &out);
std::u16string decodeRowString(std::string_view bytes);

// Row-string bytes of a UTF-16 string (no header).
std::string encodeRowString(std::u16string_view text);
void appendRowStringBytes(std::u16string_view text, std::string &out);

// Appends fields to a row buffer.
class RowWriter {
public:
    explicit RowWriter(std::string &out) : m_out(out) {}

    void null();
    void boolean(bool v);
    void integer(std::int64_t v);
    void real(double v);
    void single(float v);
    void date(std::int64_t msecs);      // Date (2)
    void time(std::int64_t msOfDay);    // Time (10)
    void timestamp(std::int64_t msecs); // DateTime (11) / TimeStamp (24)
    void json(std::string_view text);
    void callback();
    void tablePlaceholder();

    // A complete string (row-string form) or byte value; throws when it exceeds 65535 encoded
    // bytes (use the partial forms).
    void text(std::u16string_view v);
    void bytes(std::string_view v);
    // Raw 8-bit bytes with the byte header (AnsiString as later servers write it).
    void ansiBytes(std::string_view v) { bytes(v); }

    // Writes the first min(size, inlineMax) encoded bytes; when that is not all of them the
    // header carries the "continued" flag and the caller serves the rest with more_blob.
    // Returns the number of bytes written inline.
    std::size_t encodedPrefix(std::string_view encoded, std::size_t inlineMax);

private:
    std::string &m_out;
};

} // namespace dsnap
