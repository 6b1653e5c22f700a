#pragma once
// A neutral table: typed columns and rows of cells. A server builds one and sends it either
// as a reader (row set) or as a binary dataset packet; decoders deliver rows to a RowSink,
// which can build a Table or fill something else (a client dataset) without a copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dsnap {

// The column types a table can hold; the same set the client dataset knows.
enum class ColumnType : std::uint8_t {
    Int8, Int16, Int32, Int64, UInt8, UInt16, UInt32,
    Boolean,
    Double, Currency, Bcd,
    AnsiString, WideString,
    Date, Time, DateTime,
    Blob, Memo, WideMemo, Graphic, Bytes,
};

const char *columnTypeName(ColumnType t);
bool isIntegerColumn(ColumnType t);
bool isRealColumn(ColumnType t);     // Double, Currency, Bcd
bool isTextColumn(ColumnType t);     // AnsiString, WideString, Memo, WideMemo
bool isBinaryColumn(ColumnType t);   // Blob, Graphic, Bytes
bool isTemporalColumn(ColumnType t); // Date, Time, DateTime

struct Column {
    std::string name; // UTF-8
    ColumnType type = ColumnType::Int32;
    int size = 0;     // characters for strings, bytes for Bytes; 0 where it does not apply
    bool required = false;
    bool readOnly = false;
    bool autoIncrement = false;
    bool operator==(const Column &) const = default;
};

// One cell. Which alternative a non-null cell holds follows from its column's type:
// integers and Boolean-free numbers -> int64 (Date/DateTime: milliseconds since 0001-01-01,
// Time: milliseconds since midnight), Double/Currency/Bcd -> double, Boolean -> bool,
// text columns -> UTF-16, binary columns -> raw bytes.
using Cell = std::variant<std::monostate, std::int64_t, double, bool, std::u16string, std::string>;

struct Table {
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;

    // Throws ProtocolError when a row has the wrong width or a cell the wrong kind.
    void check() const;
    bool operator==(const Table &) const = default;
};

// A value of a row handed over as a whole (RowSink::row). In-place text points into the
// decoded bytes: UTF-16LE, or characters of the decoding options' code page; it is given so
// only where it needs no repair (no surrogates, no trailing NULs).
struct RowValue {
    enum class Kind : std::uint8_t { Null, Integer, Real, Boolean, DateTime, Text, Bytes, Utf16InPlace, EightBitInPlace };
    Kind kind = Kind::Null;
    std::size_t size = 0; // Text: UTF-16 units; Bytes and in-place text: bytes
    union {
        std::int64_t integer = 0; // Integer, Boolean (0 or 1), DateTime (milliseconds, see above)
        double real;
        const char16_t *text;
        const char *bytes; // Bytes and in-place text
    };
};

// Text a sink keeps in the decoded bytes (ColumnTarget::Form::SourceSpan): the offset from
// their start, and the length in bytes << 2 | the form (UTF-16LE or the code page's 8-bit
// characters).
struct SourceSpan {
    static constexpr std::uint32_t kUtf16LE = 1, kEightBit = 2;
    static constexpr std::size_t kMaxLength = (std::size_t(1) << 30) - 1;
    std::uint32_t offset = 0;
    std::uint32_t packed = 0;
};

// Storage a sink lends the decoder for one column (RowSink::takeColumns): row r's value goes
// to values[r], its null flag to bit r % 64 of nulls[r / 64] (a null value is also 0 there).
struct ColumnTarget {
    enum class Form : std::uint8_t { None, Integer, Real, SourceSpan };
    Form form = Form::None;        // None: every value of the column comes through columnValue()
    void *values = nullptr;        // std::int64_t, double or SourceSpan per row
    std::uint64_t *nulls = nullptr; // zero when lent
};

// Receives a decoded table column set first, then row by row.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void setColumns(const std::vector<Column> &columns) = 0;
    virtual void reserve(std::size_t rows) { (void)rows; }
    virtual void beginRow() = 0;
    virtual void null(int col) = 0;
    virtual void integer(int col, std::int64_t v) = 0;
    virtual void real(int col, double v) = 0;
    virtual void boolean(int col, bool v) = 0;
    virtual void text(int col, const char16_t *data, std::size_t len) = 0;
    virtual void bytes(int col, const char *data, std::size_t len) = 0;
    virtual void dateTime(int col, std::int64_t msecs) = 0;
    virtual void endRow() = 0;
    // Whole rows in one call each instead of beginRow, the values and endRow; asked once,
    // after setColumns, by the decoders that can (the binary packet decoder).
    virtual bool takesRows() const { return false; }
    virtual void row(const RowValue *values, std::size_t count)
    {
        (void)values;
        (void)count;
    }
    // Whole columns written in place instead of rows; asked first, once, after setColumns, by
    // the decoders that can (the binary packet decoder, when rows come in packet order).
    // `bytes` are the decoded bytes (SourceSpan offsets count from their start); at most
    // `rows` rows follow. A sink that takes them fills one target per column, with room for
    // `rows` rows, and returns true. A value its target cannot hold comes through columnValue()
    // (also a text that needs repair); endColumns gives the rows delivered and the bytes the
    // written spans cover.
    virtual bool takeColumns(std::string_view bytes, std::size_t rows, ColumnTarget *targets)
    {
        (void)bytes;
        (void)rows;
        (void)targets;
        return false;
    }
    virtual void columnValue(std::size_t row, int col, const RowValue &value)
    {
        (void)row;
        (void)col;
        (void)value;
    }
    virtual void endColumns(std::size_t rows, std::size_t spanBytes)
    {
        (void)rows;
        (void)spanBytes;
    }
};

// Builds a Table from what a decoder delivers.
class TableBuilder : public RowSink {
public:
    void setColumns(const std::vector<Column> &columns) override;
    void reserve(std::size_t rows) override;
    void beginRow() override;
    void null(int col) override;
    void integer(int col, std::int64_t v) override;
    void real(int col, double v) override;
    void boolean(int col, bool v) override;
    void text(int col, const char16_t *data, std::size_t len) override;
    void bytes(int col, const char *data, std::size_t len) override;
    void dateTime(int col, std::int64_t msecs) override;
    void endRow() override;

    Table &table() { return m_table; }
    Table take() { return std::move(m_table); }

private:
    Cell &cell(int col);
    Table m_table;
};

// Delivers a table to a sink, as a decoder would.
void replay(const Table &table, RowSink &sink);
// One row of cells to a sink that has its columns.
void replayRow(const std::vector<Column> &columns, const std::vector<Cell> &row, RowSink &sink);

} // namespace dsnap
