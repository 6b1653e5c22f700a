/*
 * Wraps the transport's decoded cells, readers and streams for the proxies, and loads server
 * results into client datasets. TDBXValue holds one cell together with its column type and
 * converts it to text, numbers, dates, bytes or a QVariant. OkuyucuyuKopyala and PaketiYukle both
 * drive a dataset loader through LoaderSink, which passes each decoder callback on to the loader's
 * matching call. OkuyucuyuKopyala loads from an open reader and keeps the dataset's prescribed
 * fields; PaketiYukle loads from a data packet, replaces the fields and lets text stay inside the
 * packet. AkisiKopyala reads a stream whole.
 */
#include "remote/sonuclar.h"

#include "platform/datasnap/datetime.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/text.h"
#include "platform/dataset/clientdataset.h"
#include "platform/net/dbxclient.h"
#include "remote/baglanti.h"

#include <cmath>

using dsnap::Cell;
using dsnap::ColumnType;

namespace {

QString qs(const std::u16string &s) { return QString::fromStdU16String(s); }

QDateTime dateTimeOf(std::int64_t msecs) { return data::dateTimeFromMsecs(msecs); }

// Row values of the decoder and of the loader are numbered alike.
using To = data::ClientDataSet::Loader::Value::Kind;
using From = dsnap::RowValue::Kind;
// loaderValue copies a kind across by its number, so these asserts stop the build if the two enums
// number any kind differently; the decoder's in-place text kinds line up with the loader's Source
// kinds.
static_assert(To(From::Null) == To::Null && To(From::Integer) == To::Integer && To(From::Real) == To::Real
              && To(From::Boolean) == To::Boolean && To(From::DateTime) == To::DateTime && To(From::Text) == To::Text
              && To(From::Bytes) == To::Bytes && To(From::Utf16InPlace) == To::SourceUtf16LE
              && To(From::EightBitInPlace) == To::SourceEightBit);

// Column targets of the decoder and of the loader are alike too.
using Target = data::ClientDataSet::Loader::Target;
// takeColumns converts each target's form by a plain cast, which is only correct while these
// numbers agree.
static_assert(int(Target::Form::None) == int(dsnap::ColumnTarget::Form::None)
              && int(Target::Form::Integer) == int(dsnap::ColumnTarget::Form::Integer)
              && int(Target::Form::Real) == int(dsnap::ColumnTarget::Form::Real)
              && int(Target::Form::SourceSpan) == int(dsnap::ColumnTarget::Form::SourceSpan));
// Targets hand the loader's buffers to the decoder as raw pointers, so the span layout, its length
// limit and the 64-bit integer types must match exactly; the nulls pointer is reinterpreted as
// 64-bit words.
static_assert(sizeof(data::ClientDataSet::Loader::SourceSpan) == sizeof(dsnap::SourceSpan)
              && data::ClientDataSet::Loader::kMaxSourceSpanLength == dsnap::SourceSpan::kMaxLength
              && sizeof(qint64) == sizeof(std::int64_t) && sizeof(quint64) == sizeof(std::uint64_t));

// Copies only the member the kind uses: real for Real, text for Text, bytes for Bytes and both
// in-place text kinds, and integer for every other kind, including Null, Boolean and DateTime.
data::ClientDataSet::Loader::Value loaderValue(const dsnap::RowValue &from)
{
    data::ClientDataSet::Loader::Value to;
    to.kind = static_cast<To>(from.kind);
    to.size = from.size;
    switch (from.kind) {
    case From::Real: to.real = from.real; break;
    case From::Text: to.text = from.text; break;
    case From::Bytes: case From::Utf16InPlace: case From::EightBitInPlace: to.bytes = from.bytes; break;
    default: to.integer = from.integer; break;
    }
    return to;
}

// Feeds a client dataset's loader with what a decoder delivers.
class LoaderSink : public dsnap::RowSink {
public:
    // Built without a packet: takesRows() reports false and takeColumns() declines.
    // OkuyucuyuKopyala uses this form.
    explicit LoaderSink(data::ClientDataSet::Loader &l) : m_l(l) {}
    // Text of a packet stays in the packet (which the dataset then keeps) instead of a copy.
    LoaderSink(data::ClientDataSet::Loader &l, const QByteArray &source, const char16_t *eightBitTable)
        : m_l(l), m_takesRows(true)
    {
        // The loader receives the packet and the code page's 8-bit decode table before any column
        // or row arrives, because in-place text values refer to them.
        m_l.setTextSource(source, eightBitTable);
    }
    // Turns each decoder column into a field definition (name, mapped type, size, required). It
    // also records the column count, which takeColumns needs to size its targets, so this call
    // must come first.
    void setColumns(const std::vector<dsnap::Column> &columns) override
    {
        QList<data::FieldDef> defs;
        for (const dsnap::Column &c : columns)
            defs.append(data::FieldDef{QString::fromStdString(c.name), fieldTypeOf(c.type), c.size, c.required});
        m_l.setFields(defs);
        m_columnCount = columns.size();
    }
    void reserve(std::size_t rows) override { m_l.reserve(rows); }
    void beginRow() override { m_l.beginRow(); }
    void null(int col) override { m_l.null(col); }
    void integer(int col, std::int64_t v) override { m_l.integer(col, v); }
    void real(int col, double v) override { m_l.real(col, v); }
    void boolean(int col, bool v) override { m_l.boolean(col, v); }
    void text(int col, const char16_t *d, std::size_t n) override { m_l.text(col, d, n); }
    void bytes(int col, const char *d, std::size_t n) override { m_l.bytes(col, d, n); }
    void dateTime(int col, std::int64_t ms) override { m_l.dateTime(col, ms); }
    void endRow() override { m_l.endRow(); }
    bool takesRows() const override { return m_takesRows; }
    // Whole rows are converted into a buffer kept between calls, so rows of the same width reuse
    // its storage, and are then appended as one row.
    void row(const dsnap::RowValue *values, std::size_t count) override
    {
        m_row.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_row[i] = loaderValue(values[i]);
        m_l.appendRow(m_row.data(), int(count));
    }
    // Straight into the dataset's columns when the decoder writes columns.
    bool takeColumns(std::string_view bytes, std::size_t rows, dsnap::ColumnTarget *targets) override
    {
        // Only the packet-backed sink accepts columnar writes.
        if (!m_takesRows)
            return false;
        // One target per column, filled by the loader.
        std::vector<Target> lent(m_columnCount);
        // If the loader declines, the sink declines as well and leaves the decoder's targets
        // untouched.
        if (!m_l.takeColumns(bytes.data(), bytes.size(), rows, lent.data()))
            return false;
        // Copies each lent target into the decoder's array, which must hold m_columnCount entries;
        // the form is converted by number and the nulls pointer is viewed as 64-bit words.
        for (std::size_t i = 0; i < lent.size(); ++i)
            targets[i] = {static_cast<dsnap::ColumnTarget::Form>(lent[i].form), lent[i].values,
                          reinterpret_cast<std::uint64_t *>(lent[i].nulls)};
        return true;
    }
    // Sets one cell by row and column through the loader, converted in the same way as a row
    // value.
    void columnValue(std::size_t row, int col, const dsnap::RowValue &value) override { m_l.setValue(row, col, loaderValue(value)); }
    void endColumns(std::size_t rows, std::size_t spanBytes) override { m_l.endColumns(rows, spanBytes); }

private:
    std::vector<data::ClientDataSet::Loader::Value> m_row;
    data::ClientDataSet::Loader &m_l;

    // Fixed at construction; it is true only when a packet source was given.
    const bool m_takesRows = false; // with text in place in the packet
    std::size_t m_columnCount = 0;
};

} // namespace

// ---------------------------------------------------------------- TDBXValue

bool TDBXValue::IsNull() const { return std::holds_alternative<std::monostate>(m_cell); }

// Chooses the text form by the alternative the cell holds. Integer cells of Date, Time and
// DateTime columns are milliseconds and print as yyyy-MM-dd, HH:mm:ss.zzz or both joined by T; a
// null cell gives empty text.
QString TDBXValue::AsString() const
{
    if (const auto *s = std::get_if<std::u16string>(&m_cell))
        return qs(*s);
    if (const auto *i = std::get_if<std::int64_t>(&m_cell)) {
        if (m_type == ColumnType::Date)
            return dateTimeOf(*i).date().toString(Qt::ISODate);
        if (m_type == ColumnType::Time)
            return data::timeOfMsecs(*i).toString(QStringLiteral("HH:mm:ss.zzz"));
        if (m_type == ColumnType::DateTime)
            return dateTimeOf(*i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        return QString::number(*i);
    }
    // Uses up to 15 significant digits in the shortest form: 0.1 prints as 0.1 and 1e20 as 1e+20.
    if (const auto *d = std::get_if<double>(&m_cell))
        return QString::number(*d, 'g', 15);
    if (const auto *b = std::get_if<bool>(&m_cell))
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    // Each byte becomes the character with the same code (Latin-1), so no byte is rejected.
    if (const auto *by = std::get_if<std::string>(&m_cell))
        return QString::fromLatin1(by->data(), qsizetype(by->size()));
    return {};
}

// Doubles are truncated toward zero (2.9 gives 2, -2.9 gives -2), and NaN or an infinity gives 0.
// Text is trimmed and parsed as a decimal integer; unparsable text, bytes and null give 0.
qint64 TDBXValue::AsInt64() const
{
    if (const auto *i = std::get_if<std::int64_t>(&m_cell))
        return *i;
    if (const auto *d = std::get_if<double>(&m_cell))
        return std::isfinite(*d) ? qint64(*d) : 0;
    if (const auto *b = std::get_if<bool>(&m_cell))
        return *b ? 1 : 0;
    if (const auto *s = std::get_if<std::u16string>(&m_cell))
        return qs(*s).trimmed().toLongLong();
    return 0;
}

// Narrows AsInt64's result with no range check.
int TDBXValue::AsInt32() const { return int(AsInt64()); }

double TDBXValue::AsDouble() const
{
    if (const auto *d = std::get_if<double>(&m_cell))
        return *d;
    // Integer cells of Date and DateTime columns hold milliseconds and are converted through
    // tDateTimeFromMsecs; Time columns and other integers are converted plainly.
    if (const auto *i = std::get_if<std::int64_t>(&m_cell))
        return m_type == ColumnType::Date || m_type == ColumnType::DateTime ? dsnap::tDateTimeFromMsecs(*i) : double(*i);
    if (const auto *b = std::get_if<bool>(&m_cell))
        return *b ? 1 : 0;
    if (const auto *s = std::get_if<std::u16string>(&m_cell))
        return qs(*s).trimmed().toDouble();
    return 0;
}

bool TDBXValue::AsBoolean() const
{
    if (const auto *b = std::get_if<bool>(&m_cell))
        return *b;
    // Anything other than a boolean counts as true when AsInt64 is non-zero, so the text "1" is
    // true and "yes" is false.
    return AsInt64() != 0;
}

QDateTime TDBXValue::AsDateTime() const
{
    // Integers count as moments only in temporal columns. A double goes through msecsFromTDateTime
    // first, and every other cell gives an invalid QDateTime.
    if (const auto *i = std::get_if<std::int64_t>(&m_cell); i && dsnap::isTemporalColumn(m_type))
        return dateTimeOf(*i);
    if (const auto *d = std::get_if<double>(&m_cell))
        return dateTimeOf(dsnap::msecsFromTDateTime(*d));
    return {};
}

QByteArray TDBXValue::AsBytes() const
{
    if (const auto *by = std::get_if<std::string>(&m_cell))
        return QByteArray(by->data(), qsizetype(by->size()));
    // Text cells become their UTF-8 encoding; other cells give empty bytes.
    if (const auto *s = std::get_if<std::u16string>(&m_cell))
        return qs(*s).toUtf8();
    return {};
}

// Null gives an invalid QVariant. Integer cells of Date, Time and DateTime columns become QDate,
// QTime and QDateTime, and all other integers become qlonglong.
QVariant TDBXValue::AsVariant() const
{
    if (IsNull())
        return {};
    if (const auto *i = std::get_if<std::int64_t>(&m_cell)) {
        if (m_type == ColumnType::Date)
            return dateTimeOf(*i).date();
        if (m_type == ColumnType::Time)
            return data::timeOfMsecs(*i);
        if (m_type == ColumnType::DateTime)
            return dateTimeOf(*i);
        return QVariant(qlonglong(*i));
    }
    if (const auto *d = std::get_if<double>(&m_cell))
        return *d;
    if (const auto *b = std::get_if<bool>(&m_cell))
        return *b;
    if (const auto *s = std::get_if<std::u16string>(&m_cell))
        return qs(*s);
    // Whatever is left goes through AsBytes, which gives a byte cell's bytes and empty bytes
    // otherwise.
    return AsBytes();
}

// ---------------------------------------------------------------- TDBXReader, TStream

bool TDBXReader::Next() { return m_reader.next(); }
int TDBXReader::ColumnCount() const { return m_reader.columnCount(); }

// Each column accessor checks the ordinal against ColumnCount and throws EDBXError when it is
// negative or too large, for example ordinal 3 on a three-column reader.
QString TDBXReader::ColumnName(int ordinal) const
{
    if (ordinal < 0 || ordinal >= ColumnCount())
        throw EDBXError(QStringLiteral("Column %1 does not exist").arg(ordinal));
    return QString::fromStdString(m_reader.columns()[std::size_t(ordinal)].name);
}

dsnap::ColumnType TDBXReader::ColumnType(int ordinal) const
{
    if (ordinal < 0 || ordinal >= ColumnCount())
        throw EDBXError(QStringLiteral("Column %1 does not exist").arg(ordinal));
    return m_reader.columns()[std::size_t(ordinal)].type;
}

int TDBXReader::ColumnSize(int ordinal) const
{
    if (ordinal < 0 || ordinal >= ColumnCount())
        throw EDBXError(QStringLiteral("Column %1 does not exist").arg(ordinal));
    return m_reader.columns()[std::size_t(ordinal)].size;
}

// Pairs the reader's cell with its column type so the conversions can tell date and time integers
// apart; ColumnType throws for an ordinal outside the columns.
TDBXValue TDBXReader::Value(int ordinal) const { return TDBXValue(m_reader.value(ordinal), ColumnType(ordinal)); }

// A zero or negative count reads nothing and returns 0.
qint64 TStream::Read(char *buffer, qint64 count)
{
    return count <= 0 ? 0 : qint64(m_stream.read(buffer, std::size_t(count)));
}

qint64 TStream::Position() const { return qint64(m_stream.position()); }
// A negative position seeks to 0.
void TStream::SetPosition(qint64 position) { m_stream.seek(std::size_t(std::max<qint64>(0, position))); }
qint64 TStream::Size() { return qint64(m_stream.size()); }

// ---------------------------------------------------------------- helpers

data::FieldType fieldTypeOf(dsnap::ColumnType t)
{
    // Maps each column type to the field type of the same name; a value outside these cases gives
    // Unknown.
    switch (t) {
    case ColumnType::Int8: return data::FieldType::Int8;
    case ColumnType::Int16: return data::FieldType::Int16;
    case ColumnType::Int32: return data::FieldType::Int32;
    case ColumnType::Int64: return data::FieldType::Int64;
    case ColumnType::UInt8: return data::FieldType::UInt8;
    case ColumnType::UInt16: return data::FieldType::UInt16;
    case ColumnType::UInt32: return data::FieldType::UInt32;
    case ColumnType::Boolean: return data::FieldType::Boolean;
    case ColumnType::Double: return data::FieldType::Double;
    case ColumnType::Currency: return data::FieldType::Currency;
    case ColumnType::Bcd: return data::FieldType::Bcd;
    case ColumnType::AnsiString: return data::FieldType::AnsiString;
    case ColumnType::WideString: return data::FieldType::WideString;
    case ColumnType::Date: return data::FieldType::Date;
    case ColumnType::Time: return data::FieldType::Time;
    case ColumnType::DateTime: return data::FieldType::DateTime;
    case ColumnType::Blob: return data::FieldType::Blob;
    case ColumnType::Memo: return data::FieldType::Memo;
    case ColumnType::WideMemo: return data::FieldType::WideMemo;
    case ColumnType::Graphic: return data::FieldType::Graphic;
    case ColumnType::Bytes: return data::FieldType::Bytes;
    }
    return data::FieldType::Unknown;
}

// Closes the dataset, then begins a load that keeps the fields the dataset prescribes. The sink is
// given the reader's columns before readAll delivers the rows, and finish completes the load.
void OkuyucuyuKopyala(TDBXReader &reader, data::ClientDataSet &dataset)
{
    dataset.Close();
    auto loader = dataset.beginLoad(data::ClientDataSet::LoadMode::KeepPrescribedFields);
    LoaderSink sink(*loader);
    sink.setColumns(reader.reader().columns());
    reader.reader().readAll(sink);
    loader->finish();
}

void PaketiYukle(data::ClientDataSet &dataset, const QVariant &packet, dsnap::CodePage codePage)
{
    const QByteArray bytes = packet.toByteArray();
    // An invalid, null or empty packet only closes the dataset, leaving it without rows.
    if (!packet.isValid() || packet.isNull() || bytes.isEmpty()) {
        dataset.Close();
        return;
    }
    // Fields and rows both come from the packet. The sink is packet-backed, so text may stay in
    // the bytes and be read through the code page's table.
    auto loader = dataset.beginLoad(data::ClientDataSet::LoadMode::ReplaceFields);
    LoaderSink sink(*loader, bytes, dsnap::decodeTable(codePage));
    dsnap::PacketOptions o;
    o.codePage = codePage;
    // The same code page serves the sink's table and the decoder, so in-place 8-bit text and
    // copied text decode alike.
    dsnap::decodePacket(std::string_view(bytes.constData(), std::size_t(bytes.size())), sink, o);
    loader->finish();
}

// Reads the stream from its start in 1024-byte chunks until a read comes back short. The bytes are
// returned only when their count equals size, and a null stream or a size of 0 gives empty bytes;
// for example, size 2500 reads 1024, 1024 and then 452.
QByteArray AkisiKopyala(TStream *stream, qint64 size)
{
    if (!stream || size == 0)
        return {};
    // Rewinds first, so the stream's current position does not matter.
    stream->SetPosition(0);
    QByteArray out;
    char buffer[1024];
    qint64 n;
    do {
        n = stream->Read(buffer, sizeof buffer);
        out.append(buffer, qsizetype(n));
    } while (n == qint64(sizeof buffer));
    // A stream shorter or longer than size gives empty bytes, never partial data.
    return out.size() == size ? out : QByteArray();
}
