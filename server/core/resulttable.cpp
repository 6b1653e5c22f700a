/*
 * Implements ResultTable. Columns are fixed before any row exists, and each row is a vector
 * holding one QVariant per column. Every value set passes through coerceCell, so a cell holds
 * either the column kind's type or null. Lookups by name go through a hash of each name's first
 * position.
 */
#include "resulttable.h"

namespace server {

// Gives the enumerator's name; "?" is returned only for a value outside the enumeration.
const char *columnKindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Int32: return "Int32";
    case ColumnKind::Int64: return "Int64";
    case ColumnKind::Double: return "Double";
    case ColumnKind::Currency: return "Currency";
    case ColumnKind::Boolean: return "Boolean";
    case ColumnKind::WideString: return "WideString";
    case ColumnKind::AnsiString: return "AnsiString";
    case ColumnKind::Date: return "Date";
    case ColumnKind::DateTime: return "DateTime";
    case ColumnKind::Blob: return "Blob";
    }
    return "?";
}

// When names repeat, the index keeps the first column of that name, so set and value by name reach
// only that column.
ResultTable::ResultTable(std::vector<Column> columns) : m_columns(std::move(columns))
{
    m_index.reserve(qsizetype(m_columns.size()));
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (!m_index.contains(m_columns[i].name))
            m_index.insert(m_columns[i].name, int(i));
}

void ResultTable::addColumn(const QString &name, ColumnKind kind, int size)
{
    // Rows are sized to the column count when appended, so a column added later would leave
    // existing rows short.
    if (!m_rows.empty())
        throw std::logic_error("ResultTable: columns must be added before rows");
    m_columns.push_back({name, kind, size});
    if (!m_index.contains(name))
        m_index.insert(name, int(m_columns.size()) - 1);
}

int ResultTable::indexOf(const QString &name) const
{
    return m_index.value(name, -1);
}

int ResultTable::appendRow()
{
    // The new row has one null cell per column.
    m_rows.emplace_back(m_columns.size());
    return int(m_rows.size()) - 1;
}

void ResultTable::set(int row, int column, QVariant value)
{
    // An out-of-range row or column throws std::out_of_range from vector::at instead of writing
    // past the row.
    auto &cells = m_rows.at(size_t(row));
    cells.at(size_t(column)) = coerceCell(m_columns.at(size_t(column)).kind, value);
}

void ResultTable::set(int row, const QString &column, QVariant value)
{
    const int c = indexOf(column);
    if (c < 0)
        throw std::out_of_range("ResultTable: no column " + column.toStdString());
    set(row, c, std::move(value));
}

const QVariant &ResultTable::at(int row, int column) const
{
    return m_rows.at(size_t(row)).at(size_t(column));
}

const QVariant &ResultTable::value(int row, const QString &column) const
{
    const int c = indexOf(column);
    if (c < 0)
        throw std::out_of_range("ResultTable: no column " + column.toStdString());
    return at(row, c);
}

QVariant coerceCell(ColumnKind kind, const QVariant &value)
{
    // Invalid or null input gives null for every kind. Numbers convert with Qt's toInt-style
    // functions, so text that is not a number becomes 0 rather than null.
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case ColumnKind::Int32: return QVariant(value.toInt());
    case ColumnKind::Int64: return QVariant(value.toLongLong());
    case ColumnKind::Double:
    case ColumnKind::Currency: return QVariant(value.toDouble());
    case ColumnKind::Boolean: return QVariant(value.toBool());
    case ColumnKind::WideString:
    case ColumnKind::AnsiString: return QVariant(value.toString());
    case ColumnKind::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return QVariant(value.toDateTime().date());
        // Other values are read as text, and only the first 10 characters are parsed as an ISO
        // date. An ISO date-time string therefore keeps its date part, while unparseable text
        // gives null.
        const QString s = value.toString();
        const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ColumnKind::DateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return QVariant(value.toDate().startOfDay());
        // A full ISO date-time is tried first, then a bare ISO date at the start of its day;
        // anything else gives null.
        QDateTime dt = QDateTime::fromString(value.toString(), Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(value.toString().left(10), Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnKind::Blob: return QVariant(value.toByteArray());
    }
    return value;
}

} // namespace server
