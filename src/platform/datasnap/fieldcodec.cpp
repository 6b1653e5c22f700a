/*
 * Converts parameter values to and from the row format. wireForm first maps each declared DBX type
 * and sub type to a WireForm, and the code then branches on that form. Fixed-size forms go
 * straight through RowWriter in encodeValue and come back through the decode helpers in
 * decodeValue. The five chunked forms first become one byte payload in encodeChunked, which
 * writeField either places inline or splits, handing back the overflow for more_blob chunks;
 * decodeChunked needs the fully assembled payload. A value that cannot take its declared type, and
 * any bad field, ends in ProtocolError.
 */
#include "platform/datasnap/fieldcodec.h"

#include "platform/datasnap/datetime.h"
#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/json.h"
#include "platform/datasnap/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace dsnap {
namespace {

// Never returns, so callers that reach it after running out of accepted alternatives need no
// return statement after it.
[[noreturn]] void mismatch(std::int32_t dataType, const char *what)
{
    throw ProtocolError(std::string("a ") + what + " value cannot be sent as DBX type " + std::to_string(dataType));
}

// Picks the name by Value's variant index, so these cases must follow the order of Value's
// alternatives.
const char *kindName(const Value &v)
{
    switch (v.index()) {
    case 0: return "null";
    case 1: return "integer";
    case 2: return "floating-point";
    case 3: return "Boolean";
    case 4: return "string";
    case 5: return "JSON";
    case 6: return "table";
    case 7: return "stream";
    case 8: return "dataset packet";
    case 9: return "date-time";
    }
    return "unknown";
}

// Inclusive bounds per integer type. UInt64 stops at the int64 maximum because the value checked
// is an int64, and Int64 falls to the default full range.
void integerRange(std::int32_t t, std::int64_t &lo, std::int64_t &hi)
{
    switch (t) {
    case dbx::Int8: lo = -128; hi = 127; return;
    case dbx::UInt8: lo = 0; hi = 255; return;
    case dbx::Int16: lo = -32768; hi = 32767; return;
    case dbx::UInt16: lo = 0; hi = 65535; return;
    case dbx::Int32: lo = std::numeric_limits<std::int32_t>::min(); hi = std::numeric_limits<std::int32_t>::max(); return;
    case dbx::UInt32: lo = 0; hi = std::numeric_limits<std::uint32_t>::max(); return;
    case dbx::UInt64: lo = 0; hi = std::numeric_limits<std::int64_t>::max(); return;
    default: lo = std::numeric_limits<std::int64_t>::min(); hi = std::numeric_limits<std::int64_t>::max(); return;
    }
}

// A TimeStamp becomes a TDateTime day count, so a date-time can be sent as a Double or a Decimal.
double realOf(std::int32_t t, const Value &v)
{
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return double(*i);
    if (const auto *ts = std::get_if<TimeStamp>(&v))
        return tDateTimeFromMsecs(ts->msecs);
    mismatch(t, kindName(v));
}

// A double is read as TDateTime; integers are refused here.
std::int64_t msecsOf(std::int32_t t, const Value &v)
{
    if (const auto *ts = std::get_if<TimeStamp>(&v))
        return ts->msecs;
    if (const auto *d = std::get_if<double>(&v))
        return msecsFromTDateTime(*d);
    mismatch(t, kindName(v));
}

} // namespace

WireForm wireForm(std::int32_t t, std::int32_t sub)
{
    switch (t) {
    case dbx::AnsiString: return WireForm::Ansi;
    case dbx::Date: return WireForm::Date;
    case dbx::Blob:
        // Only the memo sub types carry text; any other Blob, including one with no sub type, is
        // raw bytes.
        return (sub == dbx::Memo || sub == dbx::WideMemo || sub == dbx::HMemo) ? WireForm::Text : WireForm::Bytes;
    case dbx::Boolean: return WireForm::Boolean;
    case dbx::Int8: case dbx::UInt8: case dbx::Int16: case dbx::UInt16: case dbx::Int32: case dbx::UInt32:
    case dbx::Int64: case dbx::UInt64:
        return WireForm::Integer;
    case dbx::Double: return sub == dbx::Single ? WireForm::Single : WireForm::Real;
    case dbx::Single: return WireForm::Single;
    case dbx::Bcd: case dbx::Currency: return WireForm::Decimal;
    case dbx::Bytes: case dbx::VarBytes: case dbx::BinaryBlob: case dbx::Adt: case dbx::Array: case dbx::Ref:
        return WireForm::Bytes;
    case dbx::Time: return WireForm::Time;
    case dbx::DateTime: case dbx::TimeStamp: return WireForm::Timestamp;
    case dbx::Table: return WireForm::Table;
    case dbx::WideString: case dbx::TimeStampOffset: return WireForm::Text;
    case dbx::Variant: return WireForm::Variant;
    case dbx::JsonValue: return WireForm::Json;
    case dbx::Callback: return WireForm::Callback;
    default: return WireForm::None;
    }
}

// Rounds to 15 significant digits, then prints the shortest fixed notation that parses back to the
// rounded value. For example 0.1 + 0.2 gives "0.3", and 1e20 gives "100000000000000000000" with no
// exponent; a negative value that rounds to zero loses its sign.
std::string decimalText(double v)
{
    if (!std::isfinite(v))
        throw ProtocolError("a decimal value cannot be NaN or infinite");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    double rounded = 0;
    std::from_chars(buf, buf + std::char_traits<char>::length(buf), rounded);
    char out[400];
    const auto res = std::to_chars(out, out + sizeof out, rounded, std::chars_format::fixed);
    std::string s(out, res.ptr);
    if (s == "-0")
        s = "0";
    return s;
}

// Only spaces are trimmed. A leading '+' is dropped because from_chars rejects it, and the rest
// must be consumed fully, so " +12.5 " gives 12.5 while "12,5" or an empty string throws.
double parseDecimal(std::string_view text)
{
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    double v = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size())
        throw ProtocolError("decimal value \"" + std::string(text.substr(0, 40)) + "\" is not a number");
    return v;
}

std::u16string decodeAnsi(std::string_view payload, CodePage cp)
{
    // A row string switches to UTF-16 at its first FF byte; raw code-page text has no such
    // structure (and FF is a rare letter), so an FF with an even tail means a row string.
    const std::size_t ff = payload.find('\xFF');
    if (ff != std::string_view::npos && (payload.size() - ff - 1) % 2 == 0)
        return decodeRowString(payload);
    return decode8(cp, payload);
}

// A branch that breaks out of the switch found no usable alternative for its form and ends in
// mismatch after the switch.
std::string encodeChunked(std::int32_t t, std::int32_t sub, const Value &v)
{
    switch (wireForm(t, sub)) {
    case WireForm::Text:
    case WireForm::Ansi:
        if (const auto *s = std::get_if<std::u16string>(&v))
            return encodeRowString(*s);
        break;
    case WireForm::Decimal:
        // Text is parsed only to validate it and is then sent exactly as written, so its digits
        // escape the 15-digit rounding of decimalText.
        if (const auto *s = std::get_if<std::u16string>(&v)) {
            parseDecimal(toUtf8(*s));
            return encodeRowString(*s);
        }
        return decimalText(realOf(t, v));
    case WireForm::Bytes:
        if (const auto *s = std::get_if<Stream>(&v))
            return s->bytes;
        if (const auto *p = std::get_if<Packet>(&v))
            return p->bytes;
        break;
    case WireForm::Variant:
        if (const auto *p = std::get_if<Packet>(&v))
            return encodeVariantBytes(p->bytes);
        if (const auto *s = std::get_if<Stream>(&v))
            return encodeVariantBytes(s->bytes);
        return encodeVariantScalar(v);
    default:
        throw ProtocolError("DBX type " + std::to_string(t) + " is not sent in chunks");
    }
    mismatch(t, kindName(v));
}

void encodeValue(RowWriter &w, std::int32_t t, std::int32_t sub, const Value &v)
{
    switch (wireForm(t, sub)) {
    // A double is accepted when it is finite, integral and below 9.2e18 in magnitude, which keeps
    // the cast inside int64; a Boolean counts as 1 or 0. The range check then applies, so 300 sent
    // as UInt8 throws.
    case WireForm::Integer: {
        std::int64_t n;
        if (const auto *i = std::get_if<std::int64_t>(&v))
            n = *i;
        else if (const auto *d = std::get_if<double>(&v); d && std::isfinite(*d) && std::trunc(*d) == *d
                 && std::fabs(*d) < 9.2e18)
            n = std::int64_t(*d);
        else if (const auto *b = std::get_if<bool>(&v))
            n = *b ? 1 : 0;
        else
            mismatch(t, kindName(v));
        std::int64_t lo, hi;
        integerRange(t, lo, hi);
        if (n < lo || n > hi)
            throw ProtocolError("value " + std::to_string(n) + " does not fit DBX type " + std::to_string(t));
        w.integer(n);
        return;
    }
    case WireForm::Real: w.real(realOf(t, v)); return;
    case WireForm::Single: w.single(float(realOf(t, v))); return;
    case WireForm::Boolean:
        if (const auto *b = std::get_if<bool>(&v))
            return w.boolean(*b);
        mismatch(t, kindName(v));
    case WireForm::Timestamp: w.timestamp(msecsOf(t, v)); return;
    case WireForm::Date: w.date(msecsOf(t, v)); return;
    // An integer is taken as milliseconds since midnight and passed on unchecked. A date-time
    // keeps only its time of day, and floorDiv makes negative values wrap forward: -1 ms becomes
    // 86399999.
    case WireForm::Time:
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return w.time(*i);
        {
            const std::int64_t ms = msecsOf(t, v);
            w.time(ms - floorDiv(ms, kMsPerDay) * kMsPerDay);
        }
        return;
    case WireForm::Json:
        if (const auto *j = std::get_if<Json>(&v))
            return w.json(writeJson(*j));
        mismatch(t, kindName(v));
    case WireForm::Table:
        if (std::holds_alternative<TablePtr>(v))
            return w.tablePlaceholder();
        mismatch(t, kindName(v));
    case WireForm::Callback:
        throw ProtocolError("callback parameters are not supported");
    case WireForm::None:
        throw ProtocolError("DBX type " + std::to_string(t) + " cannot be transmitted");
    // Chunked forms reach this point and are written whole, never split; only writeField can
    // continue a long value in more_blob chunks.
    default: break;
    }
    const std::string payload = encodeChunked(t, sub, v);
    const WireForm f = wireForm(t, sub);
    if (f == WireForm::Bytes || f == WireForm::Variant)
        w.bytes(payload);
    else
        w.encodedPrefix(payload, payload.size());
}

// Null, a JSON null and an empty TablePtr all become a NULL field whatever the type. A chunked
// payload larger than min(inlineMax, 65535) is split: with 100000 bytes and inlineMax 1000000,
// encodedPrefix places a prefix and reports its length k, and the rest is returned for more_blob.
// An empty result means everything fit.
std::string writeField(std::string &row, std::int32_t t, std::int32_t sub, const Value &v, std::size_t inlineMax)
{
    RowWriter w(row);
    const bool nullJson = std::holds_alternative<Json>(v) && std::get<Json>(v).is_null();
    const bool nullTable = std::holds_alternative<TablePtr>(v) && !std::get<TablePtr>(v);
    if (isNull(v) || nullJson || nullTable) {
        w.null();
        return {};
    }
    const WireForm f = wireForm(t, sub);
    if (!isChunked(f)) {
        encodeValue(w, t, sub, v);
        return {};
    }
    std::string payload = encodeChunked(t, sub, v);
    const std::size_t room = std::min<std::size_t>(inlineMax, 0xFFFF);
    if (payload.size() <= room) {
        if (f == WireForm::Bytes || f == WireForm::Variant)
            w.bytes(payload);
        else
            w.encodedPrefix(payload, payload.size());
        return {};
    }
    const std::size_t k = w.encodedPrefix(payload, room);
    return payload.substr(k);
}

// Decimal text comes back as a double, so the exact digits are not kept, and Bytes are copied into
// a new Stream.
Value decodeChunked(std::int32_t t, std::int32_t sub, std::string_view payload, const CodecOptions &o)
{
    switch (wireForm(t, sub)) {
    case WireForm::Text: return decodeRowString(payload);
    case WireForm::Ansi: return decodeAnsi(payload, o.codePage);
    case WireForm::Decimal: return parseDecimal(toUtf8(decodeRowString(payload)));
    case WireForm::Bytes: return Stream{std::string(payload)};
    case WireForm::Variant: return decodeVariant(payload, o.limits);
    default: break;
    }
    throw ProtocolError("DBX type " + std::to_string(t) + " is not sent in chunks");
}

Value decodeValue(std::int32_t t, std::int32_t sub, const RawField &f, const CodecOptions &o)
{
    if (f.isNull())
        return std::monostate{};
    const WireForm form = wireForm(t, sub);
    if (isChunked(form)) {
        // A partial field continues in chunks, which the caller must gather and pass to
        // decodeChunked.
        if (f.isPartial())
            throw ProtocolError("field is incomplete; its rest must be fetched first");
        // Chunked values must carry the Tiny or Big length header; any other header means the
        // field does not match its declared type.
        if (f.form != FieldForm::Tiny && f.form != FieldForm::Big)
            throw ProtocolError("field of DBX type " + std::to_string(t) + " has a wrong header");
        return decodeChunked(t, sub, f.view(), o);
    }
    switch (form) {
    case WireForm::Integer: return decodeInteger(f);
    case WireForm::Real: return decodeDouble(f);
    case WireForm::Single: return double(decodeSingle(f));
    case WireForm::Boolean: return decodeBoolean(f);
    case WireForm::Timestamp: return TimeStamp{decodeTimestamp(f)};
    case WireForm::Date: return TimeStamp{decodeDate(f)};
    // A time must lie within one day of milliseconds, [0, 86400000).
    case WireForm::Time: {
        const std::int64_t ms = decodeInteger(f);
        if (ms < 0 || ms >= kMsPerDay)
            throw ProtocolError("time field out of range");
        return ms;
    }
    case WireForm::Json:
        if (f.form != FieldForm::Json)
            throw ProtocolError("field of a JSON value has a wrong header");
        return parseJson(f.view(), o.limits);
    // A table field carries only an integer, not the table itself, and a callback decodes to null.
    case WireForm::Table: return decodeInteger(f);
    case WireForm::Callback: return std::monostate{};
    default: break;
    }
    throw ProtocolError("DBX type " + std::to_string(t) + " cannot be decoded");
}

} // namespace dsnap
