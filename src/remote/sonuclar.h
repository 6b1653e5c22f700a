#pragma once
// What a proxy hands back besides plain values - row readers and byte streams, both owned by
// the proxy - and the ways callers use results: a reader or a dataset packet into a client
// dataset, a stream of announced size into bytes.

#include "platform/datasnap/packet.h"
#include "platform/datasnap/table.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace data {
class ClientDataSet;
enum class FieldType;
} // namespace data

namespace net {
class DbxReader;
class DbxStream;
} // namespace net

// One value of a reader row.
class TDBXValue {
public:
    TDBXValue(const dsnap::Cell &cell, dsnap::ColumnType type) : m_cell(cell), m_type(type) {}
    bool IsNull() const;
    QString AsString() const;   // numbers as decimal text, dates as ISO text
    int AsInt32() const;        // numbers (rounded toward zero) and numeric text
    qint64 AsInt64() const;
    double AsDouble() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const; // Date and DateTime columns; no time zone
    QByteArray AsBytes() const;
    QVariant AsVariant() const;   // null: an invalid QVariant

private:
    const dsnap::Cell &m_cell;
    dsnap::ColumnType m_type;
};

// A forward-only row reader.
class TDBXReader {
public:
    explicit TDBXReader(net::DbxReader &reader) : m_reader(reader) {}
    // Moves to the next row (the first one on the first call); false after the last.
    bool Next();
    int ColumnCount() const;
    QString ColumnName(int ordinal) const;
    dsnap::ColumnType ColumnType(int ordinal) const;
    int ColumnSize(int ordinal) const;
    // A value of the current row.
    TDBXValue Value(int ordinal) const;
    net::DbxReader &reader() { return m_reader; }

private:
    net::DbxReader &m_reader;
};

// A readable byte stream whose bytes the server sends as they are read.
class TStream {
public:
    explicit TStream(net::DbxStream &stream) : m_stream(stream) {}
    // Reads up to `count` bytes; fewer only at the end.
    qint64 Read(char *buffer, qint64 count);
    qint64 Position() const;
    void SetPosition(qint64 position);
    // Reads to the end and returns the length.
    qint64 Size();

private:
    net::DbxStream &m_stream;
};

// The client dataset's field type for a column type.
data::FieldType fieldTypeOf(dsnap::ColumnType t);

// Copies the reader's remaining rows into the dataset: closes it; keeps its field definitions
// that match the reader's columns by position (a different name fails with "Additional
// columns must be added after the prescribed columns."), adds the missing ones; then the rows.
void OkuyucuyuKopyala(TDBXReader &reader, data::ClientDataSet &dataset);

// Makes a dataset packet (binary or XML, in the variant as a byte array) the dataset's whole
// content. A null or empty variant closes the dataset.
void PaketiYukle(data::ClientDataSet &dataset, const QVariant &packet,
                 dsnap::CodePage codePage = dsnap::CodePage::Windows1254);

// The content of a stream of announced size: read from position 0 in pieces of 1,024 bytes
// until a shorter piece; kept only when its length equals `size`. Empty for size 0, a null
// stream or a length mismatch.
QByteArray AkisiKopyala(TStream *stream, qint64 size);
