#pragma once
// A neutral result table for row and packet results: named, typed columns and rows of
// QVariant cells (null = invalid QVariant). The wire layer converts it to its own table type.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <vector>

namespace server {

// Column kinds carry what the wire needs; AnsiString is 8-bit text in the server's code page.
enum class ColumnKind { Int32, Int64, Double, Currency, Boolean, WideString, AnsiString, Date, DateTime, Blob };

const char *columnKindName(ColumnKind kind);

struct Column {
    QString name;
    ColumnKind kind = ColumnKind::WideString;
    int size = 0; // character count for strings, 0 otherwise
};

class ResultTable {
public:
    ResultTable() = default;
    explicit ResultTable(std::vector<Column> columns);

    const std::vector<Column> &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }

    void addColumn(const QString &name, ColumnKind kind, int size = 0);
    // Index of a column by exact name, -1 when absent.
    int indexOf(const QString &name) const;

    // Appends a row of nulls and returns its index; cells are then set by name or index.
    int appendRow();
    void set(int row, int column, QVariant value);
    void set(int row, const QString &column, QVariant value);

    const QVariant &at(int row, int column) const;
    // Cell by column name; throws std::out_of_range for an unknown column.
    const QVariant &value(int row, const QString &column) const;

    const std::vector<QVariant> &row(int r) const { return m_rows.at(size_t(r)); }

private:
    std::vector<Column> m_columns;
    QHash<QString, int> m_index; // name -> first column of that name; cells are set by name often
    std::vector<std::vector<QVariant>> m_rows;
};

// Cells are coerced to the column's kind on set: numbers from any numeric or text form,
// dates from QDate/QDateTime/ISO text, so store drivers may hand over what they have.
QVariant coerceCell(ColumnKind kind, const QVariant &value);

} // namespace server
