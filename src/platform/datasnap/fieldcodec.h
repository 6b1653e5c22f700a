#pragma once
// Values of parameter rows by their declared DBX type, in both directions. The receiver of
// a row knows each field's type from the prepare reply; the writer adapts the value it has to
// the declared type (an integer for a Double, a TDateTime double for a DateTime ...).

#include "platform/datasnap/limits.h"
#include "platform/datasnap/row.h"
#include "platform/datasnap/text.h"
#include "platform/datasnap/value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dsnap {

struct CodecOptions {
    CodePage codePage = CodePage::Windows1254; // 8-bit text (AnsiString, ANSI memo)
    Limits limits;
};

// The wire form a DBX type uses.
enum class WireForm { Integer, Real, Single, Boolean, Timestamp, Date, Time, Text, Ansi, Decimal, Bytes, Variant, Json, Table, Callback, None };
WireForm wireForm(std::int32_t dataType, std::int32_t subType);

// True for the forms whose value may be split between the row and more_blob chunks.
inline bool isChunked(WireForm f) { return f == WireForm::Text || f == WireForm::Ansi || f == WireForm::Decimal || f == WireForm::Bytes || f == WireForm::Variant; }

// The encoded bytes of a chunked value (row-string bytes, raw bytes, variant stream) or, for
// the other forms, a complete field written by RowWriter. encodeValue returns the field bytes
// of a non-chunked value; encodeChunked the payload of a chunked one. Both throw ProtocolError
// when the value cannot take the declared type.
std::string encodeChunked(std::int32_t dataType, std::int32_t subType, const Value &v);
void encodeValue(RowWriter &w, std::int32_t dataType, std::int32_t subType, const Value &v);

// Writes a whole field: NULL for a null value, a complete or partial (continued) field for
// chunked forms (returns the bytes that did not fit inline), the value otherwise. A Table
// value writes the placeholder.
std::string writeField(std::string &row, std::int32_t dataType, std::int32_t subType, const Value &v,
                       std::size_t inlineMax);

// Decodes a complete field (not partial). For chunked forms use decodeChunked on the
// assembled payload.
Value decodeValue(std::int32_t dataType, std::int32_t subType, const RawField &f, const CodecOptions &o = {});
Value decodeChunked(std::int32_t dataType, std::int32_t subType, std::string_view payload, const CodecOptions &o = {});

// Decimal text of Currency/BCD values ('.' separator, up to 15 significant digits) and back.
std::string decimalText(double v);
double parseDecimal(std::string_view text);

// 8-bit text that may be a row string (XE2) or raw code-page bytes (later servers).
std::u16string decodeAnsi(std::string_view payload, CodePage cp);

} // namespace dsnap
