/*
 * Sorts column types into the cell kinds a Table holds and moves tables in and out of the RowSink
 * interface. Table::check enforces the pairing between a column's type and the variant alternative
 * its cells hold. TableBuilder is a sink that grows a Table one row at a time. replay and
 * replayRow drive any sink from an existing Table through the per-value calls, so a built table
 * can be fed back to another sink and reproduce the same cells.
 */
#include "platform/datasnap/table.h"

#include "platform/datasnap/error.h"

namespace dsnap {

// The switch has no default, so compilers that check enum switches can warn when an enumerator is
// missing; "Unknown" is reached only by a value outside the enumeration.
const char *columnTypeName(ColumnType t)
{
    switch (t) {
    case ColumnType::Int8: return "Int8";
    case ColumnType::Int16: return "Int16";
    case ColumnType::Int32: return "Int32";
    case ColumnType::Int64: return "Int64";
    case ColumnType::UInt8: return "UInt8";
    case ColumnType::UInt16: return "UInt16";
    case ColumnType::UInt32: return "UInt32";
    case ColumnType::Boolean: return "Boolean";
    case ColumnType::Double: return "Double";
    case ColumnType::Currency: return "Currency";
    case ColumnType::Bcd: return "Bcd";
    case ColumnType::AnsiString: return "AnsiString";
    case ColumnType::WideString: return "WideString";
    case ColumnType::Date: return "Date";
    case ColumnType::Time: return "Time";
    case ColumnType::DateTime: return "DateTime";
    case ColumnType::Blob: return "Blob";
    case ColumnType::Memo: return "Memo";
    case ColumnType::WideMemo: return "WideMemo";
    case ColumnType::Graphic: return "Graphic";
    case ColumnType::Bytes: return "Bytes";
    }
    return "Unknown";
}

bool isIntegerColumn(ColumnType t)
{
    switch (t) {
    case ColumnType::Int8: case ColumnType::Int16: case ColumnType::Int32: case ColumnType::Int64:
    case ColumnType::UInt8: case ColumnType::UInt16: case ColumnType::UInt32:
        return true;
    default:
        return false;
    }
}

bool isRealColumn(ColumnType t)
{
    return t == ColumnType::Double || t == ColumnType::Currency || t == ColumnType::Bcd;
}

bool isTextColumn(ColumnType t)
{
    return t == ColumnType::AnsiString || t == ColumnType::WideString || t == ColumnType::Memo
        || t == ColumnType::WideMemo;
}

bool isBinaryColumn(ColumnType t)
{
    return t == ColumnType::Blob || t == ColumnType::Graphic || t == ColumnType::Bytes;
}

bool isTemporalColumn(ColumnType t)
{
    return t == ColumnType::Date || t == ColumnType::Time || t == ColumnType::DateTime;
}

void Table::check() const
{
    // Rows are checked in order and the first mismatch throws, so the message names the earliest
    // bad row or cell.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() != columns.size())
            throw ProtocolError("table row " + std::to_string(r) + " has " + std::to_string(rows[r].size())
                                + " cells for " + std::to_string(columns.size()) + " columns");
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Cell &cell = rows[r][c];
            // A null cell fits a column of any type.
            if (std::holds_alternative<std::monostate>(cell))
                continue;
            const ColumnType t = columns[c].type;
            bool ok = false;
            // Integer and temporal columns share int64 cells, so a Date, Time or DateTime value is
            // told apart only by its column. Every valid enumerator falls into one branch, so ok
            // stays false only when the held alternative differs from the expected one.
            if (isIntegerColumn(t) || isTemporalColumn(t))
                ok = std::holds_alternative<std::int64_t>(cell);
            else if (isRealColumn(t))
                ok = std::holds_alternative<double>(cell);
            else if (t == ColumnType::Boolean)
                ok = std::holds_alternative<bool>(cell);
            else if (isTextColumn(t))
                ok = std::holds_alternative<std::u16string>(cell);
            else if (isBinaryColumn(t))
                ok = std::holds_alternative<std::string>(cell);
            if (!ok)
                throw ProtocolError("table cell (" + std::to_string(r) + ", " + columns[c].name
                                    + ") does not match its column type " + columnTypeName(t));
        }
    }
}

void TableBuilder::setColumns(const std::vector<Column> &columns)
{
    // Replacing the columns drops any rows built so far, since their width would no longer match.
    m_table.columns = columns;
    m_table.rows.clear();
}

void TableBuilder::reserve(std::size_t rows) { m_table.rows.reserve(rows); }

// Each new row starts as columns.size() null cells, so a column the decoder never sets stays null
// and the row has the width check() expects.
void TableBuilder::beginRow() { m_table.rows.emplace_back(m_table.columns.size()); }

Cell &TableBuilder::cell(int col)
{
    // Values always go to the last row begun. A call before beginRow, or with a column outside the
    // set, throws instead of growing the row.
    if (m_table.rows.empty() || col < 0 || std::size_t(col) >= m_table.columns.size())
        throw ProtocolError("value outside the table");
    return m_table.rows.back()[std::size_t(col)];
}

void TableBuilder::null(int col) { cell(col) = std::monostate{}; }
void TableBuilder::integer(int col, std::int64_t v) { cell(col) = v; }
void TableBuilder::real(int col, double v) { cell(col) = v; }
void TableBuilder::boolean(int col, bool v) { cell(col) = v; }
void TableBuilder::text(int col, const char16_t *data, std::size_t len) { cell(col) = std::u16string(data, len); }
void TableBuilder::bytes(int col, const char *data, std::size_t len) { cell(col) = std::string(data, len); }
// Stored as a plain int64, like integer(); replayRow brings back the dateTime call from the column
// type.
void TableBuilder::dateTime(int col, std::int64_t msecs) { cell(col) = msecs; }
// Nothing to finish here: beginRow already sized the row and each setter wrote in place.
void TableBuilder::endRow() {}

void replay(const Table &table, RowSink &sink)
{
    // Calls follow decoder order: columns, then a size hint, then each row. Only the per-value
    // calls are used, never row() or takeColumns().
    sink.setColumns(table.columns);
    sink.reserve(table.rows.size());
    for (const auto &row : table.rows)
        replayRow(table.columns, row, sink);
}

void replayRow(const std::vector<Column> &columns, const std::vector<Cell> &row, RowSink &sink)
{
    sink.beginRow();
    // Only cells that have both a value and a column are delivered. Extra cells are dropped, and
    // with a short row the remaining cells stay as the sink left them (null for TableBuilder).
    for (std::size_t c = 0; c < row.size() && c < columns.size(); ++c) {
        const int col = int(c);
        const Cell &cell = row[c];
        // Cells are matched by the alternative they hold. An int64 in a Date, Time or DateTime
        // column goes to dateTime() and any other int64 goes to integer(), which mirrors how
        // TableBuilder stores both.
        if (std::holds_alternative<std::monostate>(cell))
            sink.null(col);
        else if (const auto *i = std::get_if<std::int64_t>(&cell))
            isTemporalColumn(columns[c].type) ? sink.dateTime(col, *i) : sink.integer(col, *i);
        else if (const auto *d = std::get_if<double>(&cell))
            sink.real(col, *d);
        else if (const auto *b = std::get_if<bool>(&cell))
            sink.boolean(col, *b);
        else if (const auto *s = std::get_if<std::u16string>(&cell))
            sink.text(col, s->data(), s->size());
        else if (const auto *by = std::get_if<std::string>(&cell))
            sink.bytes(col, by->data(), by->size());
    }
    sink.endRow();
}

} // namespace dsnap
