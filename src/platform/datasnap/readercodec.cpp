/*
 * Converts table columns and cells to and from the reader (row set) wire form. Column types map to
 * DBX type and subtype codes, table rows are encoded into size-bounded blocks through RowWriter,
 * and blocks are decoded through RowReader into a RowSink. A cell longer than 65535 bytes is
 * split: encodeRowBlock writes its first 65535 bytes with a continuation header, ends the block at
 * that row and hands the remainder back in `pending`. On decoding, such a partial field is
 * completed through the FetchRest callback. RowDecoder works out each column's Column and WireForm
 * once in its constructor and reuses one UTF-16 scratch buffer for every text value it delivers.
 */
#include "platform/datasnap/readercodec.h"

#include "platform/datasnap/datetime.h"
#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/json.h"
#include "platform/datasnap/variant.h"

namespace dsnap {
namespace {

// A DBX data type code with its subtype; a subtype of 0 means the column has no subtype.
struct TypeCode {
    std::int32_t type;
    std::int32_t sub;
};

// Maps a table column type to the reader's DBX codes; an enumerator not listed falls through to
// Unknown. The mapping crosses names: Currency goes to Double with the Money subtype and Bcd goes
// to dbx::Currency, and fromReaderColumn maps both back to the same ColumnType. UInt32 goes to
// Int64, which fromReaderColumn reads back as Int64, not UInt32.
TypeCode readerType(ColumnType t)
{
    switch (t) {
    case ColumnType::Int8: return {dbx::Int8, 0};
    case ColumnType::Int16: return {dbx::Int16, 0};
    case ColumnType::Int32: return {dbx::Int32, 0};
    case ColumnType::Int64: return {dbx::Int64, 0};
    case ColumnType::UInt8: return {dbx::UInt8, 0};
    case ColumnType::UInt16: return {dbx::UInt16, 0};
    case ColumnType::UInt32: return {dbx::Int64, 0}; // no 32-bit unsigned type before later servers
    case ColumnType::Boolean: return {dbx::Boolean, 0};
    case ColumnType::Double: return {dbx::Double, 0};
    case ColumnType::Currency: return {dbx::Double, dbx::Money};
    case ColumnType::Bcd: return {dbx::Currency, 0};
    case ColumnType::AnsiString: return {dbx::AnsiString, 0};
    case ColumnType::WideString: return {dbx::WideString, 0};
    case ColumnType::Date: return {dbx::Date, 0};
    case ColumnType::Time: return {dbx::Time, 0};
    case ColumnType::DateTime: return {dbx::DateTime, 0};
    case ColumnType::Blob: return {dbx::Blob, 0};
    case ColumnType::Memo: return {dbx::Blob, dbx::Memo};
    case ColumnType::WideMemo: return {dbx::Blob, dbx::WideMemo};
    case ColumnType::Graphic: return {dbx::Blob, dbx::Binary};
    case ColumnType::Bytes: return {dbx::VarBytes, 0};
    }
    return {dbx::Unknown, 0};
}

// Writes one cell for a column of type `t`. A monostate cell becomes a null field whatever the
// column type. Numeric, boolean and date/time cells are written directly in their packed forms.
// Bcd, text and byte cells first build a payload. std::get throws bad_variant_access when the
// cell's alternative does not match the column, and encodeRowBlock turns that into a
// ProtocolError. `out` is not used here.
void writeCell(RowWriter &w, std::string &out, ColumnType t, const Cell &cell, std::string *rest)
{
    if (std::holds_alternative<std::monostate>(cell))
        return w.null();
    std::string payload;
    bool bytesForm = false;
    // Every integer column, of any width or signedness, holds its value as an int64 cell.
    if (isIntegerColumn(t)) {
        return w.integer(std::get<std::int64_t>(cell));
    } else if (t == ColumnType::Boolean) {
        return w.boolean(std::get<bool>(cell));
    } else if (t == ColumnType::Double || t == ColumnType::Currency) {
        return w.real(std::get<double>(cell));
    } else if (t == ColumnType::Date) {
        return w.date(std::get<std::int64_t>(cell));
    } else if (t == ColumnType::Time) {
        return w.time(std::get<std::int64_t>(cell));
    } else if (t == ColumnType::DateTime) {
        return w.timestamp(std::get<std::int64_t>(cell));
    } else if (t == ColumnType::Bcd) {
        // A Bcd cell holds a double and travels as decimal text, which RowDecoder later parses
        // back with parseDecimal.
        payload = decimalText(std::get<double>(cell));
    } else if (isTextColumn(t)) {
        // Text of any width is sent as row-string bytes: Latin-1 bytes, switching to UTF-16 after
        // an FF marker.
        payload = encodeRowString(std::get<std::u16string>(cell));
    } else {
        payload = std::get<std::string>(cell);
        bytesForm = true;
    }
    // A payload that fits one field is written whole. Byte columns go through bytes(), which uses
    // the big header for any non-empty value. Text and decimal payloads go through encodedPrefix,
    // which uses a tiny header for up to 31 bytes.
    if (payload.size() <= 0xFFFF) {
        if (bytesForm)
            w.bytes(payload);
        else
            w.encodedPrefix(payload, payload.size());
        return;
    }
    // For a payload over 65535 bytes, only the first 65535 bytes are written, under a continuation
    // header. For example, a payload of 70000 bytes writes 65535 bytes here and leaves the last
    // 4465 in `*rest`.
    const std::size_t k = w.encodedPrefix(payload, 0xFFFF);
    *rest = payload.substr(k);
    (void)out;
}

} // namespace

ColumnDesc toReaderColumn(const Column &c)
{
    // As the platform's server derives them from field definitions: the byte size of fixed-size
    // types, the length of strings also as precision and (a quirk) as scale.
    const TypeCode tc = readerType(c.type);
    // Precision and scale are set only for the variable-size types in the default branch;
    // fixed-size types keep the ColumnDesc defaults.
    ColumnDesc d;
    d.name = c.name;
    d.dataType = tc.type;
    d.subType = tc.sub;
    switch (c.type) {
    case ColumnType::Int8: case ColumnType::UInt8: d.size = 1; break;
    case ColumnType::Int16: case ColumnType::UInt16: case ColumnType::Boolean: d.size = 2; break;
    case ColumnType::Int32: case ColumnType::Date: case ColumnType::Time: d.size = 4; break;
    case ColumnType::Int64: case ColumnType::UInt32: case ColumnType::Double: case ColumnType::Currency:
    case ColumnType::DateTime:
        d.size = 8;
        break;
    default:
        // For example, a WideString column of size 40 gets size, precision and scale all set to
        // 40, while an Int32 column gets size 4.
        d.size = c.size;
        d.precision = c.size;
        d.scale = c.size;
        break;
    }
    // Only the read-only and auto-increment properties cross into the descriptor flags.
    d.flags = (c.readOnly ? dbx::ReadOnly : 0) | (c.autoIncrement ? dbx::AutoIncrement : 0);
    return d;
}

// Rebuilds a table column from a reader descriptor, reading the flags back into readOnly and
// autoIncrement. Several DBX types fold into one ColumnType, so converting a Column to a
// ColumnDesc and back can change the type.
Column fromReaderColumn(const ColumnDesc &d)
{
    Column c;
    c.name = d.name;
    c.readOnly = (d.flags & dbx::ReadOnly) != 0;
    c.autoIncrement = (d.flags & dbx::AutoIncrement) != 0;
    switch (d.dataType) {
    case dbx::AnsiString: c.type = ColumnType::AnsiString; break;
    case dbx::Date: c.type = ColumnType::Date; break;
    case dbx::Blob:
        // The Blob subtype picks the column kind: WideMemo, Memo or HMemo, or Binary (shown as
        // Graphic). Any other subtype is a plain Blob.
        c.type = d.subType == dbx::WideMemo ? ColumnType::WideMemo
               : (d.subType == dbx::Memo || d.subType == dbx::HMemo) ? ColumnType::Memo
               : d.subType == dbx::Binary ? ColumnType::Graphic : ColumnType::Blob;
        break;
    case dbx::Boolean: c.type = ColumnType::Boolean; break;
    case dbx::Int16: c.type = ColumnType::Int16; break;
    case dbx::Int32: c.type = ColumnType::Int32; break;
    case dbx::Double: c.type = d.subType == dbx::Money ? ColumnType::Currency : ColumnType::Double; break;
    // Single values are widened to Double, matching RowDecoder, which delivers singles as doubles.
    case dbx::Single: c.type = ColumnType::Double; break;
    case dbx::Bcd: case dbx::Currency: c.type = ColumnType::Bcd; break;
    case dbx::Bytes: case dbx::VarBytes: c.type = ColumnType::Bytes; break;
    case dbx::BinaryBlob: case dbx::Variant: c.type = ColumnType::Blob; break;
    case dbx::Time: c.type = ColumnType::Time; break;
    case dbx::DateTime: case dbx::TimeStamp: c.type = ColumnType::DateTime; break;
    case dbx::UInt16: c.type = ColumnType::UInt16; break;
    case dbx::UInt32: c.type = ColumnType::UInt32; break;
    // UInt64 is held as Int64, so values above the signed maximum are not kept as unsigned.
    case dbx::Int64: case dbx::UInt64: c.type = ColumnType::Int64; break;
    // Timestamps with an offset and JSON values are exposed as wide-string columns.
    case dbx::WideString: case dbx::TimeStampOffset: case dbx::JsonValue: c.type = ColumnType::WideString; break;
    case dbx::Int8: c.type = ColumnType::Int8; break;
    case dbx::UInt8: c.type = ColumnType::UInt8; break;
    default:
        throw ProtocolError("reader column \"" + d.name + "\" has the unsupported DBX type " + std::to_string(d.dataType));
    }
    // Only the sized types take the descriptor size, and a negative size is clamped to 0; the
    // other types keep Column's default size.
    if (c.type == ColumnType::AnsiString || c.type == ColumnType::WideString || c.type == ColumnType::Bytes)
        c.size = d.size < 0 ? 0 : d.size;
    return c;
}

// Encodes rows starting at `first` into `out`, beginning at out's current end.
std::size_t encodeRowBlock(const Table &table, std::size_t first, std::size_t blockBytes, std::string &out,
                           std::vector<PendingCell> &pending)
{
    RowWriter w(out);
    std::size_t r = first;
    // The block size is measured from this offset, so bytes already in `out` do not count toward
    // `blockBytes`.
    const std::size_t start = out.size();
    while (r < table.rows.size()) {
        const auto &row = table.rows[r];
        // The cell count is checked before any cell of the row is written.
        if (row.size() != table.columns.size())
            throw ProtocolError("table row " + std::to_string(r) + " has the wrong number of cells");
        for (std::size_t c = 0; c < row.size(); ++c) {
            std::string rest;
            try {
                writeCell(w, out, table.columns[c].type, row[c], &rest);
            } catch (const std::bad_variant_access &) {
                throw ProtocolError("table cell (" + std::to_string(r) + ", " + table.columns[c].name
                                    + ") does not match its column type");
            }
            // The rest is recorded with the column ordinal; the row stays whole in the block, with
            // only the prefix inline.
            if (!rest.empty())
                pending.push_back({int(c), std::move(rest)});
        }
        ++r;
        // This test runs only after a complete row, so a block always holds at least one row and
        // can exceed `blockBytes` by up to one row. With blockBytes 0, each call encodes exactly
        // one row. Because the test reads `pending` itself, a vector that is non-empty on entry
        // also ends the block after its first row.
        if (!pending.empty() || out.size() - start >= blockBytes)
            break;
    }
    return r;
}

// Copies the descriptors so that deliver() can use each column's name and data type later.
RowDecoder::RowDecoder(const std::vector<ColumnDesc> &columns, CodecOptions options)
    : m_desc(columns), m_options(std::move(options))
{
    for (const ColumnDesc &d : columns) {
        m_columns.push_back(fromReaderColumn(d));
        // JSON values always decode as text, whatever wireForm gives for their DBX type.
        m_forms.push_back(d.dataType == dbx::JsonValue ? WireForm::Text : wireForm(d.dataType, d.subType));
    }
}

// Turns the payload of a text, ANSI, decimal or byte column into a sink call. A form outside these
// cases falls out of the switch and throws.
void RowDecoder::deliver(RowSink &sink, int col, std::string_view payload)
{
    const ColumnDesc &d = m_desc[std::size_t(col)];
    switch (m_forms[std::size_t(col)]) {
    case WireForm::Text:
        // JSON payloads are UTF-8, while other text columns use the row-string encoding.
        if (d.dataType == dbx::JsonValue) {
            m_scratch.clear();
            m_scratch = fromUtf8(payload);
        } else {
            m_scratch.clear();
            appendRowString(reinterpret_cast<const std::uint8_t *>(payload.data()), payload.size(), m_scratch);
        }
        // The pointer handed to the sink points into m_scratch, which the next text delivery
        // overwrites, so the sink must copy it.
        sink.text(col, m_scratch.data(), m_scratch.size());
        return;
    case WireForm::Ansi:
        // ANSI text is decoded with the code page from the codec options.
        m_scratch = decodeAnsi(payload, m_options.codePage);
        sink.text(col, m_scratch.data(), m_scratch.size());
        return;
    case WireForm::Decimal:
        // Decimal text goes from row string to UTF-8 before parsing, and reaches the sink as a
        // double.
        sink.real(col, parseDecimal(toUtf8(decodeRowString(payload))));
        return;
    case WireForm::Bytes:
    case WireForm::Variant:
        sink.bytes(col, payload.data(), payload.size());
        return;
    default:
        break;
    }
    throw ProtocolError("reader column \"" + d.name + "\" cannot hold a text or byte value");
}

// Decodes rows until the reader is at the end of the block, reading exactly one field per column
// for each row. If the block ends in the middle of a row, reader.next() throws.
std::size_t RowDecoder::decode(std::string_view block, RowSink &sink, const FetchRest &fetch)
{
    RowReader reader(block);
    std::size_t rows = 0;
    const int n = int(m_desc.size());
    // A reader without columns can only have an empty block; otherwise the loop could never
    // consume any bytes.
    if (n == 0) {
        if (!block.empty())
            throw ProtocolError("row block for a reader without columns");
        return 0;
    }
    while (!reader.atEnd()) {
        sink.beginRow();
        for (int c = 0; c < n; ++c) {
            const RawField f = reader.next();
            if (f.isNull()) {
                sink.null(c);
                continue;
            }
            const WireForm form = m_forms[std::size_t(c)];
            // For a partial field, the inline prefix is joined with the rest returned by `fetch`,
            // which is called with the column and the count of rows already finished in this
            // block.
            if (isChunked(form) && f.isPartial()) {
                if (!fetch)
                    throw ProtocolError("continued field in a reader row that cannot be fetched");
                std::string whole(f.view());
                whole += fetch(c, rows);
                // A legacy length of zero means no declared total, so the check is skipped.
                if (f.legacyLength && whole.size() != f.legacyLength)
                    throw ProtocolError("continued field has the wrong length");
                deliver(sink, c, whole);
                continue;
            }
            // Fixed-size forms are decoded by the packed-field helpers, which reject any header
            // other than a tiny one.
            switch (form) {
            case WireForm::Integer: sink.integer(c, decodeInteger(f)); break;
            case WireForm::Real: sink.real(c, decodeDouble(f)); break;
            case WireForm::Single: sink.real(c, double(decodeSingle(f))); break;
            case WireForm::Boolean: sink.boolean(c, decodeBoolean(f)); break;
            case WireForm::Timestamp: sink.dateTime(c, decodeTimestamp(f)); break;
            case WireForm::Date: sink.dateTime(c, decodeDate(f)); break;
            case WireForm::Time: {
                const std::int64_t ms = decodeInteger(f);
                // A time must lie within one day: 0 up to, but not including, kMsPerDay
                // milliseconds.
                if (ms < 0 || ms >= kMsPerDay)
                    throw ProtocolError("time field out of range");
                sink.dateTime(c, ms);
                break;
            }
            // Chunked forms that are not partial end up here. JSON fields are delivered directly.
            // Any other field must have a tiny or big header, so callback, legacy and
            // null-terminated forms are rejected.
            default:
                if (f.form == FieldForm::Json) {
                    deliver(sink, c, f.view());
                    break;
                }
                if (f.form != FieldForm::Tiny && f.form != FieldForm::Big)
                    throw ProtocolError("field of reader column \"" + m_desc[std::size_t(c)].name + "\" has a wrong header");
                deliver(sink, c, f.view());
                break;
            }
        }
        sink.endRow();
        ++rows;
    }
    return rows;
}

} // namespace dsnap
