/*
 * Holds a table of typed records in column-major storage, with a cursor, an edit buffer and
 * observer notifications, and fills it in bulk through a Loader. Each Column keeps one value
 * vector chosen by field type, a bit vector of null flags, and pools or spans for text and bytes;
 * text may stay inside a loaded packet and is decoded only when read. Field objects read and write
 * the current record through currentValue and setBufferValue, and Post copies the buffer into the
 * columns. A Loader builds fresh columns row by row, whole rows at a time, or by handing raw
 * column storage to a decoder, and finish() swaps them into the dataset at once.
 */
#include "clientdataset.h"

#include "displaytext.h"

#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

namespace data {

namespace {

// Text kept in loaded bytes: UTF-16LE, or 8-bit characters through `eightBit` (256 entries).
QString decodeSourceText(const char *p, size_t bytes, const char16_t *eightBit)
{
    // For 8-bit text each byte is one character; for UTF-16LE two bytes make one, so an odd
    // trailing byte is dropped: 7 bytes give 3 characters.
    QString out(static_cast<qsizetype>(eightBit ? bytes : bytes / 2), Qt::Uninitialized);
    auto *d = reinterpret_cast<char16_t *>(out.data());
    const auto *b = reinterpret_cast<const quint8 *>(p);
    if (eightBit) {
        for (qsizetype i = 0; i < out.size(); ++i)
            d[i] = eightBit[b[i]];
    } else if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // On a little-endian host the bytes already have QString's layout; the mask rounds the
        // byte count down to whole characters, 7 to 6, matching the size allocated above.
        std::memcpy(d, p, bytes & ~size_t(1));
    } else {
        // Big-endian hosts build each character from its low byte at 2i and its high byte at 2i+1.
        for (qsizetype i = 0; i < out.size(); ++i)
            d[i] = static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    }
    return out;
}

// Leaves new elements of plain types uninitialised on resize: the storage a decoder fills.
template <class T>
struct UninitialisedOnResize : std::allocator<T> {
    // Overrides the rebind inherited from std::allocator, which would otherwise turn a rebound
    // allocator back into a plain std::allocator and lose the behaviour below.
    template <class U>
    struct rebind {
        using other = UninitialisedOnResize<U>;
    };
    UninitialisedOnResize() = default;
    // Converting constructor used when a container rebinds the allocator; there is no state to
    // copy.
    template <class U>
    UninitialisedOnResize(const UninitialisedOnResize<U> &) noexcept {}
    // Construction without arguments, as resize() does it, default-initialises: for qint64, double
    // or Span the new element keeps whatever the memory held.
    template <class U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    // Construction with arguments, as in push_back, behaves exactly like std::allocator.
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        std::allocator_traits<std::allocator<T>>::construct(static_cast<std::allocator<T> &>(*this), p, std::forward<Args>(args)...);
    }
};
// Used for value vectors that a decoder overwrites in full, so resizing to a large row count costs
// no zero-filling pass.
template <class T>
using FillVector = std::vector<T, UninitialisedOnResize<T>>;

// Null flags, a bit per row; bits past the size are kept zero.
class NullFlags {
public:
    size_t size() const { return m_size; }
    // Reads bit row%64 of word row/64; there is no bounds check, so the caller keeps row below
    // size().
    bool operator[](size_t row) const { return (m_words[row / 64] >> (row % 64)) & 1; }
    void set(size_t row, bool null)
    {
        // Row 70 maps to bit 6 of word 1.
        const quint64 bit = quint64(1) << (row % 64);
        if (null)
            m_words[row / 64] |= bit;
        else
            m_words[row / 64] &= ~bit;
    }
    // New rows are not null.
    void resize(size_t rows)
    {
        // Growing appends zero words, so new rows read as not null; this depends on bits past the
        // old size already being zero inside a partly used word.
        m_words.resize(wordsFor(rows));
        // After shrinking into the middle of a word, the bits above the new size are masked off:
        // resizing 100 rows to 70 keeps only bits 0..5 of word 1, so a later grow brings back
        // zeros rather than old flags.
        if (rows < m_size && rows % 64 != 0)
            m_words.back() &= (quint64(1) << (rows % 64)) - 1;
        m_size = rows;
    }
    void reserve(size_t rows) { m_words.reserve(wordsFor(rows)); }
    void push_back(bool null)
    {
        resize(m_size + 1);
        set(m_size - 1, null);
    }
    void erase(size_t row)
    {
        // the bits above the row move down by one
        const size_t w = row / 64;
        // below masks the rows before the erased one in its word: erasing row 3 keeps bits 0..2
        // and moves bits 4..63 down to 3..62.
        const quint64 below = (quint64(1) << (row % 64)) - 1;
        quint64 &first = m_words[w];
        first = (first & below) | ((first >> 1) & ~below);
        // Each later word passes its lowest bit to bit 63 of the word before and then shifts down
        // by one, so every row after the erased one moves down a place.
        for (size_t i = w + 1; i < m_words.size(); ++i) {
            m_words[i - 1] |= (m_words[i] & 1) << 63;
            m_words[i] >>= 1;
        }
        // Lowers the count and drops the last word once it holds no rows, as when 65 rows become
        // 64.
        resize(m_size - 1);
    }
    // Counts allocated words, not used ones, for the storage estimate.
    size_t capacityBytes() const { return m_words.capacity() * sizeof(quint64); }
    void shrinkToFit() { m_words.shrink_to_fit(); }
    void release()
    {
        // Swapping with an empty vector frees the words; clear() would keep the capacity.
        std::vector<quint64>().swap(m_words);
        m_size = 0;
    }
    quint64 *words() { return m_words.data(); }

private:
    // Rounds up: 1 to 64 rows need one word, 65 need two.
    static size_t wordsFor(size_t rows) { return (rows + 63) / 64; }
    std::vector<quint64> m_words;
    size_t m_size = 0;
};

} // namespace

// Column storage: one vector per value class, a pool for variable-length values.
struct ClientDataSet::Column {
    // Selects which one of ints, reals or spans holds the column's values; the other vectors stay
    // empty.
    enum class Storage { Int, Real, Text, Bytes };
    // Where a text or binary value lives. Text loaded from a packet may stay in the packet
    // (`source`) and is decoded when read; everything else is in the column's pools.
    enum SpanForm : quint32 { InPool = 0, SourceUtf16LE = 1, SourceEightBit = 2 };
    // Eight bytes per value: an offset and a packed word whose low two bits are the form and whose
    // other bits are the length; an in-pool length of 5 packs as 5<<2|0 = 20.
    struct Span {
        quint32 offset; // pool units, or source bytes
        quint32 packed; // length (pool units, or source bytes) << 2 | form
        Span() = default; // zero as Span{}
        // The caller keeps len within kMaxSpanLength so the shift loses no high bits, and offset
        // within 32 bits; poolSpan and textRef check this.
        Span(size_t at, size_t len, SpanForm f)
            : offset(static_cast<quint32>(at)), packed(static_cast<quint32>(len << 2) | f) {}
        quint32 length() const { return packed >> 2; }
        quint32 form() const { return packed & 3; }
    };
    // Thirty bits of length, the most that leaves the two form bits free.
    static constexpr size_t kMaxSpanLength = (1u << 30) - 1;

    FieldDef def;
    QString displayFormat;
    QString displayLabel;
    Storage storage = Storage::Int;
    // not zeroed when resized for a decoder, which writes every row
    FillVector<qint64> ints;
    FillVector<double> reals;
    FillVector<Span> spans;
    // Characters of every in-pool text span, appended only; overwriting a row's text adds new
    // characters and leaves the earlier ones unreferenced.
    std::vector<char16_t> textPool;
    std::vector<char> bytePool;
    // One flag per row; once loading ends its size equals the row count, while loading it may be
    // larger.
    NullFlags nulls;
    QByteArray source;                  // packet the SourceXxx spans point into
    const char16_t *eightBit = nullptr; // code page of SourceEightBit spans (static table)

    explicit Column(const FieldDef &d) : def(d)
    {
        const FieldType t = d.type;
        // Integers, Boolean and temporal types share the qint64 vector, with temporal values held
        // in the form the msecs conversions produce; Unknown types keep raw bytes.
        if (isRealType(t))
            storage = Storage::Real;
        else if (isTextType(t))
            storage = Storage::Text;
        else if (isBinaryType(t) || t == FieldType::Unknown)
            storage = Storage::Bytes;
        else
            storage = Storage::Int; // integers, Boolean, dates and times
        // Currency fields start with a fixed display format, which Field::SetDisplayFormat can
        // replace.
        if (t == FieldType::Currency)
            displayFormat = QStringLiteral(",0.00 TL;-,0.00 TL");
    }

    // Reserves the flags and only the vector that Storage selects.
    void reserve(size_t n)
    {
        nulls.reserve(n);
        switch (storage) {
        case Storage::Int: ints.reserve(n); break;
        case Storage::Real: reals.reserve(n); break;
        case Storage::Text: case Storage::Bytes: spans.reserve(n); break;
        }
    }

    // Appends a whole null row, flag and placeholder together, as Post and the probe in
    // setBufferValue use it.
    void appendNull()
    {
        nulls.push_back(true);
        switch (storage) {
        case Storage::Int: ints.push_back(0); break;
        case Storage::Real: reals.push_back(0); break;
        case Storage::Text: case Storage::Bytes: spans.push_back({}); break;
        }
    }

    // Values stored so far; while loading, the null flags may run ahead of them (zero).
    size_t filled() const
    {
        // Text and Bytes both count spans, hence the shared return after the switch.
        switch (storage) {
        case Storage::Int: return ints.size();
        case Storage::Real: return reals.size();
        case Storage::Text: case Storage::Bytes: break;
        }
        return spans.size();
    }

    // Appends a placeholder and marks its row null, growing the flags only when the loader has not
    // sized them already; unlike appendNull it never pushes a flag past one the loader made ahead.
    void appendNullValue()
    {
        const size_t row = filled();
        switch (storage) {
        case Storage::Int: ints.push_back(0); break;
        case Storage::Real: reals.push_back(0); break;
        case Storage::Text: case Storage::Bytes: spans.push_back({}); break;
        }
        if (nulls.size() <= row)
            nulls.resize(row + 1);
        nulls.set(row, true);
    }

    // Removes the row from the flags and from the active vector; pool characters or bytes of an
    // erased span stay in the pool.
    void eraseRow(size_t row)
    {
        nulls.erase(row);
        switch (storage) {
        case Storage::Int: ints.erase(ints.begin() + static_cast<std::ptrdiff_t>(row)); break;
        case Storage::Real: reals.erase(reals.begin() + static_cast<std::ptrdiff_t>(row)); break;
        case Storage::Text: case Storage::Bytes: spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(row)); break;
        }
    }

    // Truncates or extends only the active vector; the caller resizes the flags separately.
    void resizeValues(size_t n)
    {
        switch (storage) {
        case Storage::Int: ints.resize(n); break;
        case Storage::Real: reals.resize(n); break;
        case Storage::Text: case Storage::Bytes: spans.resize(n); break;
        }
    }

    // Releases spare capacity of every vector, including the empty inactive ones.
    void shrinkToFit()
    {
        ints.shrink_to_fit();
        reals.shrink_to_fit();
        spans.shrink_to_fit();
        nulls.shrinkToFit();
    }

    // Gives the storage back too: an emptied list must not keep the memory of its rows.
    void clearRows()
    {
        decltype(ints)().swap(ints);
        decltype(reals)().swap(reals);
        decltype(spans)().swap(spans);
        std::vector<char16_t>().swap(textPool);
        std::vector<char>().swap(bytePool);
        nulls.release();
        // Dropping the packet reference lets a shared loaded packet be freed once no other holder
        // keeps it.
        source.clear();
        eightBit = nullptr;
    }

    // Both limits are checked before narrowing to quint32: a pool already holding more than 2^32-1
    // units cannot be addressed, and the value is refused with an error naming the field.
    static Span poolSpan(size_t offset, size_t len, const QString &field)
    {
        if (len > kMaxSpanLength)
            throw DataSetError(QStringLiteral("Value too long for field %1").arg(field));
        if (offset > std::numeric_limits<quint32>::max())
            throw DataSetError(QStringLiteral("Too much data in field %1").arg(field));
        return Span(offset, len, InPool);
    }

    // Loading: the value after the last, its null flag left to the loader.
    void appendText(const char16_t *data, size_t len)
    {
        // The span is built before inserting, so its offset is the pool's old end, and a refused
        // length adds nothing to the pool.
        spans.push_back(poolSpan(textPool.size(), len, def.name));
        textPool.insert(textPool.end(), data, data + len);
    }

    void setText(size_t row, const char16_t *data, size_t len)
    {
        // The old span's characters are not reclaimed; the row now points at the new copy at the
        // pool's end.
        spans[row] = poolSpan(textPool.size(), len, def.name);
        textPool.insert(textPool.end(), data, data + len);
        nulls.set(row, false);
    }

    void setBytes(size_t row, const char *data, size_t len)
    {
        spans[row] = poolSpan(bytePool.size(), len, def.name);
        bytePool.insert(bytePool.end(), data, data + len);
        nulls.set(row, false);
    }

    // Converts an integer to the column's storage: exact for Int, widened to double for Real, and
    // decimal text for Text and Bytes.
    void setInt(size_t row, qint64 v)
    {
        switch (storage) {
        case Storage::Int: ints[row] = v; break;
        case Storage::Real: reals[row] = static_cast<double>(v); break;
        case Storage::Text: {
            const std::u16string s = QString::number(v).toStdU16String();
            setText(row, s.data(), s.size());
            break;
        }
        case Storage::Bytes: {
            const QByteArray s = QByteArray::number(v);
            setBytes(row, s.constData(), static_cast<size_t>(s.size()));
            break;
        }
        }
        nulls.set(row, false);
    }

    void setReal(size_t row, double v)
    {
        switch (storage) {
        case Storage::Int:
            // Temporal columns convert the double through msecsFromTDateTime. Other integer
            // columns round to nearest and accept only finite values below 9.2e18 in magnitude,
            // keeping the cast inside qint64 (about 9.22e18): 2.5 becomes 3, while NaN or 1e19
            // throws.
            if (isTemporalType(def.type))
                ints[row] = msecsFromTDateTime(v);
            else if (std::isfinite(v) && std::fabs(v) < 9.2e18)
                ints[row] = static_cast<qint64>(std::llround(v));
            else
                throw DataSetError(QStringLiteral("'%1' is not a valid integer value for field %2")
                                       .arg(v).arg(def.name));
            break;
        case Storage::Real: reals[row] = v; break;
        case Storage::Text: {
            // Fifteen significant digits, so 0.1 is stored as "0.1" and not its longer binary
            // expansion.
            const std::u16string s = QString::number(v, 'g', 15).toStdU16String();
            setText(row, s.data(), s.size());
            break;
        }
        // Binary columns refuse numbers, although setInt writes their decimal text.
        case Storage::Bytes:
            throw DataSetError(QStringLiteral("Field %1 does not take a number").arg(def.name));
        }
        nulls.set(row, false);
    }

    // Text still in the packet is decoded on each read, so every call builds a new QString;
    // in-pool text is copied out of textPool. Null rows hold a zero span and read as empty.
    QString text(size_t row) const
    {
        const Span &s = spans[row];
        switch (s.form()) {
        case SourceUtf16LE: return decodeSourceText(source.constData() + s.offset, s.length(), nullptr);
        case SourceEightBit: return decodeSourceText(source.constData() + s.offset, s.length(), eightBit);
        default:
            return QString(reinterpret_cast<const QChar *>(textPool.data() + s.offset), static_cast<qsizetype>(s.length()));
        }
    }

    // Copies text kept in the source into the pool and lets go of the source.
    void takeTextFromSource()
    {
        // Nothing to do when no span ever referred to a packet.
        if (source.isNull())
            return;
        for (size_t row = 0; row < spans.size(); ++row) {
            if (spans[row].form() == InPool)
                continue;
            // Decodes once and re-homes the text as an in-pool span, whose length changes from
            // source bytes to characters: a 10-byte UTF-16LE span becomes 5 units.
            const QString t = text(row);
            spans[row] = poolSpan(textPool.size(), static_cast<size_t>(t.size()), def.name);
            const auto *d = reinterpret_cast<const char16_t *>(t.constData());
            textPool.insert(textPool.end(), d, d + t.size());
        }
        // The packet reference goes only after every span is in the pool.
        source.clear();
        eightBit = nullptr;
    }

    // Binary spans are always in the pool, because only text columns ever keep source spans.
    QByteArray bytes(size_t row) const
    {
        const Span &s = spans[row];
        return QByteArray(bytePool.data() + s.offset, static_cast<qsizetype>(s.length()));
    }

    // Null rows give an invalid QVariant, which is what Field::IsNull tests.
    QVariant value(size_t row) const
    {
        if (nulls[row])
            return {};
        // Field types with their own meaning get typed results: 0/1 becomes bool, stored integers
        // go back to QDate, QTime or QDateTime, and small integers become int. Int64 and UInt32
        // stay qint64 because a UInt32 may exceed int.
        switch (def.type) {
        case FieldType::Boolean: return QVariant(ints[row] != 0);
        case FieldType::Date: return QVariant(dateFromMsecs(ints[row]));
        case FieldType::Time: return QVariant(timeOfMsecs(ints[row]));
        case FieldType::DateTime: return QVariant(dateTimeFromMsecs(ints[row]));
        case FieldType::Int8: case FieldType::Int16: case FieldType::Int32:
        case FieldType::UInt8: case FieldType::UInt16:
            return QVariant(static_cast<int>(ints[row]));
        case FieldType::Int64: case FieldType::UInt32:
            return QVariant(ints[row]);
        default:
            break;
        }
        // All other types follow their storage: text is decoded and bytes are copied out.
        switch (storage) {
        case Storage::Int: return QVariant(ints[row]);
        case Storage::Real: return QVariant(reals[row]);
        case Storage::Text: return QVariant(text(row));
        case Storage::Bytes: return QVariant(bytes(row));
        }
        return {};
    }

    void setVariant(size_t row, const QVariant &v)
    {
        // An invalid or null QVariant only sets the flag; the old value stays but is not read
        // while the flag is set.
        if (!v.isValid() || v.isNull()) {
            nulls.set(row, true);
            return;
        }
        switch (storage) {
        case Storage::Int:
            if (def.type == FieldType::Date) {
                ints[row] = msecsFromDate(v.toDate());
            } else if (def.type == FieldType::Time) {
                ints[row] = msecsFromTime(v.toTime());
            } else if (def.type == FieldType::DateTime) {
                // A DateTime column also accepts a plain QDate, converted with msecsFromDate.
                ints[row] = v.typeId() == QMetaType::QDate ? msecsFromDate(v.toDate()) : msecsFromDateTime(v.toDateTime());
            } else if (def.type == FieldType::Boolean) {
                // Text counts as true only for "true" in any case or "1" after trimming, so "yes"
                // or "2" give false; other types use QVariant::toBool.
                if (v.typeId() == QMetaType::QString) {
                    const QString s = v.toString().trimmed();
                    ints[row] = (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")) ? 1 : 0;
                } else {
                    ints[row] = v.toBool() ? 1 : 0;
                }
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                // Floating values take setReal's rounding and range check, the same path the
                // loader uses for reals.
                setReal(row, v.toDouble());
            } else {
                // Anything else must convert through toLongLong: "12" gives 12, while "12a" throws
                // an error naming the field.
                bool ok = false;
                const qint64 i = v.toLongLong(&ok);
                if (!ok)
                    throw DataSetError(QStringLiteral("'%1' is not a valid integer value for field %2")
                                           .arg(v.toString(), def.name));
                ints[row] = i;
            }
            break;
        case Storage::Real: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            // A value that does not convert to double raises an error instead of storing 0.
            if (!ok)
                throw DataSetError(QStringLiteral("'%1' is not a valid floating point value for field %2")
                                       .arg(v.toString(), def.name));
            reals[row] = d;
            break;
        }
        case Storage::Text: {
            const QString s = v.toString();
            setText(row, reinterpret_cast<const char16_t *>(s.utf16()), static_cast<size_t>(s.size()));
            break;
        }
        case Storage::Bytes: {
            const QByteArray b = v.toByteArray();
            setBytes(row, b.constData(), static_cast<size_t>(b.size()));
            break;
        }
        }
        // Reached only when no branch threw, so a failed conversion leaves the row's previous null
        // state.
        nulls.set(row, false);
    }
};

// ---------------------------------------------------------------- Field

const QString &Field::FieldName() const { return m_ds->m_columns[static_cast<size_t>(m_index)]->def.name; }
FieldType Field::DataType() const { return m_ds->m_columns[static_cast<size_t>(m_index)]->def.type; }
int Field::Size() const { return m_ds->m_columns[static_cast<size_t>(m_index)]->def.size; }
bool Field::Required() const { return m_ds->m_columns[static_cast<size_t>(m_index)]->def.required; }
QString Field::DisplayFormat() const { return m_ds->m_columns[static_cast<size_t>(m_index)]->displayFormat; }
void Field::SetDisplayFormat(const QString &format)
{
    m_ds->m_columns[static_cast<size_t>(m_index)]->displayFormat = format;
    // Every row's display text depends on the format, so observers get a full reset; with no rows
    // there is nothing to redraw.
    if (m_ds->RecordCount() > 0)
        m_ds->notifyReset();
}
QString Field::DisplayLabel() const
{
    const auto &c = m_ds->m_columns[static_cast<size_t>(m_index)];
    // An empty label falls back to the field name.
    return c->displayLabel.isEmpty() ? c->def.name : c->displayLabel;
}
// Unlike the display format, a new label sends no notification.
void Field::SetDisplayLabel(const QString &label) { m_ds->m_columns[static_cast<size_t>(m_index)]->displayLabel = label; }

// Null means an invalid QVariant from currentValue; in edit mode that includes a cleared buffer
// entry or, when inserting, an unset one.
bool Field::IsNull() const { return !m_ds->currentValue(m_index).isValid(); }

// Null reads as 0. Doubles round to nearest, 2.5 to 3; any other value must convert through
// toLongLong or an error is raised.
qint64 Field::AsLargeInt() const
{
    const QVariant v = m_ds->currentValue(m_index);
    if (!v.isValid())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(std::llround(v.toDouble()));
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (!ok)
        throw DataSetError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    return i;
}

// Range-checked narrowing: 3000000000 from an Int64 field throws instead of wrapping.
int Field::AsInteger() const
{
    const qint64 v = AsLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw DataSetError(QStringLiteral("'%1' is not a valid integer value").arg(v));
    return static_cast<int>(v);
}

double Field::AsFloat() const
{
    const QVariant v = m_ds->currentValue(m_index);
    if (!v.isValid())
        return 0;
    // Temporal values are taken back to milliseconds by their own type's conversion and then into
    // the double form of tDateTimeFromMsecs, the form setReal accepts for temporal columns.
    if (isTemporalType(DataType()))
        return tDateTimeFromMsecs(DataType() == FieldType::Time ? msecsFromTime(v.toTime())
                                  : DataType() == FieldType::Date ? msecsFromDate(v.toDate())
                                                                  : msecsFromDateTime(v.toDateTime()));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw DataSetError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}

bool Field::AsBoolean() const
{
    const QVariant v = m_ds->currentValue(m_index);
    if (!v.isValid())
        return false;
    // Same rule as setVariant for Boolean columns: only "true" in any case or "1" after trimming
    // counts as true.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
    }
    return v.toBool();
}

QString Field::AsString() const
{
    const QVariant v = m_ds->currentValue(m_index);
    if (!v.isValid())
        return {};
    // Boolean gives True or False, temporal and floating types go through the shared formatters
    // with the current locale, and binary data is read as Latin-1, one character per byte.
    switch (DataType()) {
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
        return formatTemporal(DataType(), v, QString(), QLocale());
    case FieldType::Double: case FieldType::Currency: case FieldType::Bcd:
        return formatGeneral(v.toDouble(), QLocale());
    case FieldType::Blob: case FieldType::Graphic: case FieldType::Bytes:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = m_ds->currentValue(m_index);
    if (!v.isValid())
        return {};
    // Date values become midnight UTC and Time values sit on a fixed date in UTC; numeric fields
    // are converted through msecsFromTDateTime, and any other type raises an error.
    switch (DataType()) {
    case FieldType::Date: return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    case FieldType::Time: return QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC);
    case FieldType::DateTime: return v.toDateTime();
    default:
        if (isNumericType(DataType()))
            return dateTimeFromMsecs(msecsFromTDateTime(v.toDouble()));
        throw DataSetError(QStringLiteral("Field %1 does not hold a date").arg(FieldName()));
    }
}

QByteArray Field::AsBytes() const
{
    const QVariant v = m_ds->currentValue(m_index);
    if (!v.isValid())
        return {};
    // Text is encoded as UTF-8; other types use QVariant's byte conversion.
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QVariant Field::AsVariant() const { return m_ds->currentValue(m_index); }

QString Field::DisplayText() const
{
    // Reads through currentValue, so unposted buffer values are shown with the field's format.
    return formatDisplay(DataType(), m_ds->currentValue(m_index), DisplayFormat(), QLocale());
}

// Each setter stores into the edit buffer through setBufferValue, which converts and validates at
// once; nothing reaches the columns before Post.
void Field::SetAsLargeInt(qint64 v) { m_ds->setBufferValue(m_index, QVariant(v)); }
void Field::SetAsFloat(double v) { m_ds->setBufferValue(m_index, QVariant(v)); }
void Field::SetAsBoolean(bool v) { m_ds->setBufferValue(m_index, QVariant(v)); }
void Field::SetAsString(const QString &v)
{
    // empty text clears non-text fields, as the old platform did
    if (v.isEmpty() && !isTextType(DataType())) {
        Clear();
        return;
    }
    // Numeric fields try the current locale first and the C locale second, so text in either form
    // is accepted; only when both reject it is an error raised.
    if (isNumericType(DataType())) {
        bool ok = false;
        const double d = QLocale().toDouble(v, &ok);
        if (!ok) {
            const double c = QLocale::c().toDouble(v, &ok);
            if (!ok)
                throw DataSetError(QStringLiteral("'%1' is not a valid number for field %2").arg(v, FieldName()));
            m_ds->setBufferValue(m_index, QVariant(c));
            return;
        }
        m_ds->setBufferValue(m_index, QVariant(d));
        return;
    }
    // Other fields take the string as is, and setBufferValue converts it for temporal or binary
    // columns.
    m_ds->setBufferValue(m_index, QVariant(v));
}
void Field::SetAsDateTime(const QDateTime &v) { m_ds->setBufferValue(m_index, QVariant(v)); }
void Field::SetAsBytes(const QByteArray &v) { m_ds->setBufferValue(m_index, QVariant(v)); }
void Field::SetAsVariant(const QVariant &v) { m_ds->setBufferValue(m_index, v); }
void Field::Clear() { m_ds->setBufferValue(m_index, QVariant()); }

// ---------------------------------------------------------------- ClientDataSet

ClientDataSet::ClientDataSet() = default;
ClientDataSet::~ClientDataSet()
{
    // Iterates a copy, because an observer may call removeObserver from dataSetDestroyed and
    // change the vector during the loop.
    const auto observers = m_observers;
    for (DataSetObserver *o : observers)
        o->dataSetDestroyed();
}

// Field objects hold only the dataset and an index, so they are rebuilt whenever the column list
// is replaced; Field pointers taken earlier are destroyed by the clear.
void ClientDataSet::buildColumns()
{
    m_fields.clear();
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_fields.emplace_back(new Field(this, static_cast<int>(i)));
}

void ClientDataSet::CreateDataSet()
{
    // Names are checked before anything is cleared, so an error leaves an open dataset as it was;
    // afterwards all rows are gone and there is no current record.
    for (const FieldDef &d : m_fieldDefs)
        if (d.name.isEmpty())
            throw DataSetError(QStringLiteral("Field name missing"));
    m_columns.clear();
    for (const FieldDef &d : m_fieldDefs)
        m_columns.push_back(std::make_unique<Column>(d));
    buildColumns();
    m_rowCount = 0;
    m_state = DataSetState::Browse;
    m_buffer.clear();
    setCursor(-1);
    notifyReset();
}

void ClientDataSet::Close()
{
    // Closing an inactive dataset does nothing and sends no reset.
    if (!Active())
        return;
    m_columns.clear();
    m_fields.clear();
    m_rowCount = 0;
    m_state = DataSetState::Inactive;
    m_buffer.clear();
    setCursor(-1);
    notifyReset();
}

void ClientDataSet::requireActive() const
{
    if (!Active())
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Movement, locate and append need an open dataset outside edit or insert mode; what names the
// refused action in the error.
void ClientDataSet::requireBrowse(const char *what) const
{
    requireActive();
    if (editing())
        throw DataSetError(QStringLiteral("Dataset not in browse mode: cannot %1").arg(QLatin1String(what)));
}

Field &ClientDataSet::Fields(int index)
{
    if (index < 0 || index >= FieldCount())
        throw DataSetError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *m_fields[static_cast<size_t>(index)];
}

const Field &ClientDataSet::Fields(int index) const { return const_cast<ClientDataSet *>(this)->Fields(index); }

// Linear, case-insensitive search; the first match wins when names differ only in case.
int ClientDataSet::FieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->def.name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

Field *ClientDataSet::FindField(const QString &name)
{
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : m_fields[static_cast<size_t>(i)].get();
}

const Field *ClientDataSet::FindField(const QString &name) const { return const_cast<ClientDataSet *>(this)->FindField(name); }

Field &ClientDataSet::FieldByName(const QString &name)
{
    Field *f = FindField(name);
    if (!f)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

const Field &ClientDataSet::FieldByName(const QString &name) const { return const_cast<ClientDataSet *>(this)->FieldByName(name); }

// Reads as 0 whenever the dataset is closed.
int ClientDataSet::RecordCount() const { return Active() ? m_rowCount : 0; }

// Sets BOF when the row is 0 or -1 and EOF only for an empty dataset; callers needing other flags
// set them after this call.
void ClientDataSet::setCursor(int row)
{
    m_cursor = row;
    m_bof = row <= 0;
    m_eof = m_rowCount == 0;
}

void ClientDataSet::First()
{
    requireBrowse("move");
    setCursor(m_rowCount > 0 ? 0 : -1);
}

void ClientDataSet::Next()
{
    requireBrowse("move");
    // At the last row the cursor stays and only EOF is set, the usual end of a loop over Next.
    if (m_cursor + 1 < m_rowCount) {
        ++m_cursor;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void ClientDataSet::Prior()
{
    requireBrowse("move");
    // Mirror of Next: at the first row only BOF is set.
    if (m_cursor > 0) {
        --m_cursor;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void ClientDataSet::Last()
{
    requireBrowse("move");
    // With no rows the cursor becomes -1 and both flags are set; otherwise it stands on the last
    // row with neither, since the line below clears the BOF that setCursor sets for a single row.
    setCursor(m_rowCount - 1);
    m_bof = m_rowCount == 0;
    m_eof = m_rowCount == 0;
}

void ClientDataSet::MoveTo(int row)
{
    requireBrowse("move");
    // Only existing rows are accepted, and BOF is cleared even for row 0.
    if (row < 0 || row >= m_rowCount)
        throw DataSetError(QStringLiteral("Record %1 out of range").arg(row));
    setCursor(row);
    m_bof = false;
}

int ClientDataSet::FindRow(const QString &fieldName, const QVariant &value) const
{
    if (!Active())
        return -1;
    const int col = FieldIndex(fieldName);
    if (col < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(fieldName));
    const Column &c = *m_columns[static_cast<size_t>(col)];
    // A null or invalid search value matches only null rows, and null rows never match a non-null
    // value; the scan returns the first match or -1.
    const bool wantNull = !value.isValid() || value.isNull();
    for (int r = 0; r < m_rowCount; ++r) {
        const size_t row = static_cast<size_t>(r);
        if (c.nulls[row]) {
            if (wantNull)
                return r;
            continue;
        }
        if (wantNull)
            continue;
        switch (c.storage) {
        case Column::Storage::Int:
            // Temporal and Boolean columns compare their typed QVariant with the search value;
            // other integer columns compare as doubles, so "5" or 5.0 finds a stored 5, and text
            // that does not convert matches nothing.
            if (isTemporalType(c.def.type) || c.def.type == FieldType::Boolean) {
                if (c.value(row) == value)
                    return r;
            } else {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok && static_cast<double>(c.ints[row]) == d)
                    return r;
            }
            break;
        case Column::Storage::Real: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok && c.reals[row] == d)
                return r;
            break;
        }
        case Column::Storage::Text:
            // Text compares exactly, case included, against the value's toString.
            if (c.text(row) == value.toString())
                return r;
            break;
        case Column::Storage::Bytes:
            if (c.bytes(row) == value.toByteArray())
                return r;
            break;
        }
    }
    return -1;
}

bool ClientDataSet::Locate(const QString &fieldName, const QVariant &value)
{
    requireBrowse("locate");
    const int r = FindRow(fieldName, value);
    // The cursor moves only on a match and otherwise stays where it was.
    if (r < 0)
        return false;
    MoveTo(r);
    return true;
}

QVariant ClientDataSet::currentValue(int col) const
{
    requireActive();
    if (col < 0 || col >= FieldCount())
        throw DataSetError(QStringLiteral("List index out of bounds (%1)").arg(col));
    if (editing()) {
        const size_t c = static_cast<size_t>(col);
        // A column set through a Field reads from the buffer; in Insert mode every column does, so
        // unset ones read as null, while Edit mode still reads unset columns from the stored row.
        if (m_bufferSet[c] || m_state == DataSetState::Insert)
            return m_buffer[c];
    }
    // With no current record the value reads as null.
    if (m_cursor < 0 || m_cursor >= m_rowCount)
        return {};
    return m_columns[static_cast<size_t>(col)]->value(static_cast<size_t>(m_cursor));
}

void ClientDataSet::setBufferValue(int col, const QVariant &v)
{
    requireActive();
    if (!editing())
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    const size_t c = static_cast<size_t>(col);
    // check the conversion now so that a bad value fails at the assignment, not at Post
    Column probe(m_columns[c]->def);
    probe.appendNull();
    probe.setVariant(0, v);
    m_buffer[c] = probe.value(0);
    // Marks the column as set, so reads and Post use the buffer even for a null value.
    m_bufferSet[c] = true;
}

void ClientDataSet::Append()
{
    requireBrowse("append");
    // Every buffer entry starts null and unset; on Post the new row goes to the end whatever the
    // cursor.
    m_state = DataSetState::Insert;
    m_buffer.assign(m_columns.size(), QVariant());
    m_bufferSet.assign(m_columns.size(), false);
}

void ClientDataSet::Edit()
{
    requireActive();
    // Calling Edit while already editing keeps the current buffer; otherwise a current record is
    // required.
    if (editing())
        return;
    if (m_cursor < 0 || m_cursor >= m_rowCount)
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    m_state = DataSetState::Edit;
    m_buffer.assign(m_columns.size(), QVariant());
    m_bufferSet.assign(m_columns.size(), false);
}

void ClientDataSet::Post()
{
    requireActive();
    if (!editing())
        return;
    // Required fields are checked for every column before any write, so a failure leaves the rows
    // and buffer untouched and the dataset still editing.
    for (size_t c = 0; c < m_columns.size(); ++c) {
        // In Edit mode a column not set keeps its stored null flag, so an untouched required field
        // that is already null still fails.
        const bool isNull = m_state == DataSetState::Insert ? !m_buffer[c].isValid()
                          : (m_bufferSet[c] ? !m_buffer[c].isValid() : m_columns[c]->nulls[static_cast<size_t>(m_cursor)] != 0);
        if (m_columns[c]->def.required && isNull)
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(m_columns[c]->def.name));
    }
    if (m_state == DataSetState::Insert) {
        for (size_t c = 0; c < m_columns.size(); ++c) {
            // Each column gets a null row first and then the buffered value; a null entry leaves
            // it null.
            m_columns[c]->appendNull();
            m_columns[c]->setVariant(static_cast<size_t>(m_rowCount), m_buffer[c]);
        }
        ++m_rowCount;
        m_state = DataSetState::Browse;
        // The cursor moves to the new last row; BOF is set only when it is the only row.
        setCursor(m_rowCount - 1);
        m_bof = m_rowCount == 1;
        m_eof = false;
        notifyRowInserted(m_cursor);
    } else {
        // Only columns set through a Field are written back.
        for (size_t c = 0; c < m_columns.size(); ++c)
            if (m_bufferSet[c])
                m_columns[c]->setVariant(static_cast<size_t>(m_cursor), m_buffer[c]);
        m_state = DataSetState::Browse;
        notifyRowChanged(m_cursor);
    }
    m_buffer.clear();
    m_bufferSet.clear();
}

void ClientDataSet::Cancel()
{
    // Discards the buffer without touching the columns or notifying anyone.
    if (!editing())
        return;
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_bufferSet.clear();
}

void ClientDataSet::Delete()
{
    requireActive();
    // Any pending edit is discarded before the current row is erased from every column.
    Cancel();
    if (m_cursor < 0 || m_cursor >= m_rowCount)
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int row = m_cursor;
    for (auto &c : m_columns)
        c->eraseRow(static_cast<size_t>(row));
    --m_rowCount;
    // The cursor keeps its index, or steps back when the last row went: deleting row 4 of 5 leaves
    // it on row 3, and deleting the only row leaves -1.
    setCursor(std::min(row, m_rowCount - 1));
    notifyRowRemoved(row);
}

void ClientDataSet::EmptyDataSet()
{
    requireActive();
    Cancel();
    // Keeps the columns and their definitions but frees all row storage, including any loaded
    // packet.
    for (auto &c : m_columns)
        c->clearRows();
    m_rowCount = 0;
    setCursor(-1);
    notifyReset();
}

size_t ClientDataSet::storageBytes() const
{
    // Estimates memory from vector capacities, not sizes; a packet shared by several columns is
    // counted once, recognised by its data pointer.
    size_t total = 0;
    std::vector<const char *> sources;
    for (const auto &c : m_columns) {
        total += c->ints.capacity() * sizeof(qint64) + c->reals.capacity() * sizeof(double)
                 + c->spans.capacity() * sizeof(Column::Span) + c->textPool.capacity() * sizeof(char16_t)
                 + c->bytePool.capacity() + c->nulls.capacityBytes();
        if (!c->source.isNull() && std::find(sources.begin(), sources.end(), c->source.constData()) == sources.end()) {
            sources.push_back(c->source.constData());
            total += static_cast<size_t>(c->source.size());
        }
    }
    return total;
}

// Calls nest, and each needs a matching EnableControls.
void ClientDataSet::DisableControls() { ++m_disableCount; }

void ClientDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    // Only the outermost EnableControls flushes, and everything held back arrives as one reset,
    // even when only rows changed.
    if (--m_disableCount == 0 && m_pendingReset) {
        m_pendingReset = false;
        for (DataSetObserver *o : m_observers)
            o->dataSetReset();
    }
}

void ClientDataSet::notifyReset()
{
    // While controls are disabled this and the row notices below only record that a reset is
    // pending.
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    for (DataSetObserver *o : m_observers)
        o->dataSetReset();
}

void ClientDataSet::notifyRowInserted(int row)
{
    // Row notices are not queued while disabled; each turns into the single pending reset.
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    for (DataSetObserver *o : m_observers)
        o->rowInserted(row);
}

void ClientDataSet::notifyRowRemoved(int row)
{
    // Sent after the row is gone, with its old index.
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    for (DataSetObserver *o : m_observers)
        o->rowRemoved(row);
}

void ClientDataSet::notifyRowChanged(int row)
{
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    for (DataSetObserver *o : m_observers)
        o->rowChanged(row);
}

void ClientDataSet::addObserver(DataSetObserver *o)
{
    // Adding an observer twice has no effect, so each is notified once per event.
    if (std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end())
        m_observers.push_back(o);
}

void ClientDataSet::removeObserver(DataSetObserver *o)
{
    // Removes every occurrence; an unknown observer leaves the list unchanged.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), o), m_observers.end());
}

bool ClientDataSet::isNull(int row, int col) const
{
    // Out-of-range positions, and any position while closed, read as null; these row-based reads
    // ignore the cursor and the edit buffer.
    if (row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount())
        return true;
    return m_columns[static_cast<size_t>(col)]->nulls[static_cast<size_t>(row)] != 0;
}

QVariant ClientDataSet::value(int row, int col) const
{
    if (row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount())
        return {};
    return m_columns[static_cast<size_t>(col)]->value(static_cast<size_t>(row));
}

QString ClientDataSet::displayText(int row, int col) const
{
    if (row < 0 || row >= RecordCount() || col < 0 || col >= FieldCount())
        return {};
    const Column &c = *m_columns[static_cast<size_t>(col)];
    // Formats the stored value, not the edit buffer, with the column's display format.
    return formatDisplay(c.def.type, c.value(static_cast<size_t>(row)), c.displayFormat, QLocale());
}

double ClientDataSet::realValue(int row, int col) const
{
    // Null or out-of-range gives 0. Text parses with the C locale, so "1.5" reads as 1.5 and
    // unparsable text as 0; binary data is 0 and temporal columns give their stored integer.
    if (isNull(row, col))
        return 0;
    const Column &c = *m_columns[static_cast<size_t>(col)];
    const size_t r = static_cast<size_t>(row);
    switch (c.storage) {
    case Column::Storage::Int: return static_cast<double>(c.ints[r]);
    case Column::Storage::Real: return c.reals[r];
    case Column::Storage::Text: return QLocale::c().toDouble(c.text(r));
    case Column::Storage::Bytes: return 0;
    }
    return 0;
}

QString ClientDataSet::textValue(int row, int col) const
{
    if (isNull(row, col))
        return {};
    const Column &c = *m_columns[static_cast<size_t>(col)];
    // Text columns skip the QVariant round-trip; other types use toString of the typed value.
    if (c.storage == Column::Storage::Text)
        return c.text(static_cast<size_t>(row));
    return c.value(static_cast<size_t>(row)).toString();
}

QByteArray ClientDataSet::bytesValue(int row, int col) const
{
    if (isNull(row, col))
        return {};
    const Column &c = *m_columns[static_cast<size_t>(col)];
    // Binary columns copy straight from the pool; other types use toByteArray of the typed value.
    if (c.storage == Column::Storage::Bytes)
        return c.bytes(static_cast<size_t>(row));
    return c.value(static_cast<size_t>(row)).toByteArray();
}

// ---------------------------------------------------------------- Loader

std::unique_ptr<ClientDataSet::Loader> ClientDataSet::beginLoad(LoadMode mode)
{
    // The loader builds its columns apart from the dataset, which changes only when finish() runs.
    return std::unique_ptr<Loader>(new Loader(this, mode));
}

ClientDataSet::Loader::Loader(ClientDataSet *ds, LoadMode mode) : m_ds(ds), m_mode(mode) {}

ClientDataSet::Loader::~Loader() = default;

void ClientDataSet::Loader::setFields(const QList<FieldDef> &fields)
{
    if (m_fieldsSet)
        throw DataSetError(QStringLiteral("Fields already set"));
    QList<FieldDef> defs;
    // Prescribed definitions come first and the incoming ones must match them by name, position by
    // position, with extra incoming fields appended: prescribed A,B,C with incoming A,B keeps C,
    // incoming A,B,C,D adds D, and incoming B,A throws.
    if (m_mode == LoadMode::KeepPrescribedFields) {
        defs = m_ds->m_fieldDefs;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i < defs.size()) {
                if (defs[i].name != fields[i].name)
                    throw DataSetError(QStringLiteral("Additional columns must be added after the prescribed columns."));
            } else {
                defs.append(fields[i]);
            }
        }
    } else {
        defs = fields;
    }
    for (const FieldDef &d : defs)
        if (d.name.isEmpty())
            throw DataSetError(QStringLiteral("Field name missing"));
    m_defs = defs;
    // Values address only the incoming columns; prescribed columns past them are filled with nulls
    // by endRow, so A,B,C with incoming A,B gives a count of 2 over 3 columns.
    m_columnCount = static_cast<int>(fields.size());
    for (const FieldDef &d : defs)
        m_columns.push_back(std::make_unique<Column>(d));
    m_fieldsSet = true;
}

// Sizes every column's flags ahead to rows, all not null, so the per-value fast paths need not
// touch them; m_flagRows only grows.
void ClientDataSet::Loader::reserve(size_t rows)
{
    for (auto &c : m_columns) {
        c->reserve(rows);
        if (c->nulls.size() < rows)
            c->nulls.resize(rows);
    }
    m_flagRows = std::max(m_flagRows, rows);
}

void ClientDataSet::Loader::beginRow()
{
    // A row needs fields first and cannot start inside another row.
    if (!m_fieldsSet || m_inRow)
        throw DataSetError(QStringLiteral("Row started out of order"));
    m_inRow = true;
}

namespace {
// Tells apart a value given outside a row from a column index outside the incoming columns.
[[noreturn, gnu::noinline, gnu::cold]] void badValuePlace(bool inRow, int col)
{
    if (!inRow)
        throw DataSetError(QStringLiteral("Value outside a row"));
    throw DataSetError(QStringLiteral("Column %1 out of range").arg(col));
}
} // namespace

// The column a value goes to. Values normally come once per column in column order, so the
// common case appends straight to the column's storage and leaves the null flag as it is
// (zero: flags are made in bulk ahead of the values); anything else (a column skipped, a
// value given twice) goes through slot(), which pads with nulls and overwrites.
inline ClientDataSet::Column &ClientDataSet::Loader::column(int col) const
{
    // Valid indexes run from 0 to m_columnCount-1, so prescribed extra columns cannot be
    // addressed.
    if (!m_inRow || col < 0 || col >= m_columnCount) [[unlikely]]
        badValuePlace(m_inRow, col);
    return *m_columns[static_cast<size_t>(col)];
}

// The row of the current record in a column, made to exist (null until set).
size_t ClientDataSet::Loader::slot(Column &c) const
{
    const size_t row = static_cast<size_t>(m_rows);
    // A column with no value yet for the current row gets one null placeholder; if the row already
    // has a value nothing is added and the caller overwrites it.
    while (c.filled() <= row)
        c.appendNullValue();
    return row;
}

void ClientDataSet::Loader::null(int col)
{
    Column &c = column(col);
    // Fast path when the column stands exactly at this row; a second value for the same row only
    // flips the flag and leaves the earlier value unread.
    if (c.filled() == static_cast<size_t>(m_rows))
        c.appendNullValue();
    else
        c.nulls.set(slot(c), true);
}

void ClientDataSet::Loader::integer(int col, qint64 v)
{
    Column &c = column(col);
    // An Int column at this row is pushed without touching the flag, which is zero from the bulk
    // sizing; other storages or a repeated value go through setInt to convert and overwrite.
    if (c.storage == Column::Storage::Int && c.ints.size() == static_cast<size_t>(m_rows)) {
        c.ints.push_back(v);
        return;
    }
    c.setInt(slot(c), v);
}

void ClientDataSet::Loader::real(int col, double v)
{
    Column &c = column(col);
    // Same fast path for Real columns; an Int column receiving a real rounds through setReal.
    if (c.storage == Column::Storage::Real && c.reals.size() == static_cast<size_t>(m_rows)) {
        c.reals.push_back(v);
        return;
    }
    c.setReal(slot(c), v);
}

void ClientDataSet::Loader::boolean(int col, bool v)
{
    // Stored as 0 or 1 through the integer path.
    integer(col, v ? 1 : 0);
}

void ClientDataSet::Loader::text(int col, const char16_t *data, size_t len)
{
    Column &c = column(col);
    // Text columns at this row append straight into the pool; non-text columns build a QString and
    // convert it like an assigned value, so "42" lands in an Int column as 42.
    if (c.storage == Column::Storage::Text) {
        if (c.spans.size() == static_cast<size_t>(m_rows)) {
            c.appendText(data, len);
            return;
        }
        c.setText(slot(c), data, len);
    } else {
        c.setVariant(slot(c), QVariant(QString(reinterpret_cast<const QChar *>(data), static_cast<qsizetype>(len))));
    }
}

void ClientDataSet::Loader::setTextSource(const QByteArray &source, const char16_t *eightBitTable)
{
    // The QByteArray copy shares the packet, keeping it alive for any column that keeps spans into
    // it.
    m_source = source;
    m_eightBit = eightBitTable;
    // A packet longer than quint32 can address records size 0, so textRef declines its text and
    // the caller copies it instead.
    m_sourceSize = static_cast<size_t>(source.size()) <= std::numeric_limits<quint32>::max() ? static_cast<size_t>(source.size()) : 0;
}

// Keeps source text in place in a text column; false when it cannot (the caller copies).
[[gnu::always_inline]] inline bool ClientDataSet::Loader::textRef(Column &c, const char *p, size_t byteLength, bool eightBit)
{
    // m_sourceSize is 0 for a source too large for the spans' offsets
    const size_t offset = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(m_source.constData());
    // Declines for non-text columns, a column not at this row, 8-bit text without a table, or a
    // range outside the packet. The offset is an unsigned difference, so a pointer before the
    // packet wraps to a huge value and fails the first test; in a 100-byte packet, 20 bytes at
    // offset 90 fail the second.
    if (c.storage != Column::Storage::Text || c.spans.size() != static_cast<size_t>(m_rows) || (eightBit && !m_eightBit)
        || offset > m_sourceSize || byteLength > m_sourceSize - offset || byteLength > Column::kMaxSpanLength)
        return false;
    // The first kept span of a column takes the packet and table; later spans reuse them.
    if (c.source.isNull()) {
        c.source = m_source;
        c.eightBit = m_eightBit;
    }
    // Source spans count bytes, not characters; text() decodes them on each read.
    c.spans.emplace_back(offset, byteLength, eightBit ? Column::SourceEightBit : Column::SourceUtf16LE);
    // Totalled so finish() can weigh the kept text against the packet size.
    m_refBytes += byteLength;
    return true;
}

// Source text that is not kept in place: decoded and set like any text.
void ClientDataSet::Loader::sourceText(int col, const char *p, size_t byteLength, bool eightBit)
{
    // Unlike textRef, a missing table is an error here, because the bytes cannot be decoded at
    // all.
    if (eightBit && !m_eightBit)
        throw DataSetError(QStringLiteral("No code page for 8-bit text"));
    const QString t = decodeSourceText(p, byteLength, eightBit ? m_eightBit : nullptr);
    text(col, reinterpret_cast<const char16_t *>(t.utf16()), static_cast<size_t>(t.size()));
}

void ClientDataSet::Loader::appendValue(int col, const Value &v)
{
    switch (v.kind) {
    case Value::Kind::Null: null(col); break;
    case Value::Kind::Integer: integer(col, v.integer); break;
    case Value::Kind::Real: real(col, v.real); break;
    case Value::Kind::Boolean: boolean(col, v.integer != 0); break;
    // DateTime values carry milliseconds in the integer member.
    case Value::Kind::DateTime: dateTime(col, v.integer); break;
    case Value::Kind::Text: text(col, v.text, v.size); break;
    case Value::Kind::Bytes: bytes(col, v.bytes, v.size); break;
    case Value::Kind::SourceUtf16LE:
    case Value::Kind::SourceEightBit: {
        const bool eightBit = v.kind == Value::Kind::SourceEightBit;
        // Source text stays in place when textRef allows; otherwise it is decoded and stored as
        // ordinary text, which also converts it for non-text columns.
        if (!textRef(column(col), v.bytes, v.size, eightBit))
            sourceText(col, v.bytes, v.size, eightBit);
        break;
    }
    }
}

// The common values go straight to their column here; the rest through appendValue.
void ClientDataSet::Loader::appendRow(const Value *values, int count)
{
    // A row must carry exactly one value per incoming column, in column order.
    if (count != m_columnCount)
        throw DataSetError(QStringLiteral("Row of %1 values for %2 columns").arg(count).arg(m_columnCount));
    beginRow();
    // Each fast path needs the column's value vector to stand exactly at this row.
    const size_t row = static_cast<size_t>(m_rows);
    for (int i = 0; i < count; ++i) {
        const Value &v = values[i];
        Column &c = *m_columns[static_cast<size_t>(i)];
        switch (v.kind) {
        case Value::Kind::Integer:
        case Value::Kind::DateTime:
            if (c.storage == Column::Storage::Int && c.ints.size() == row) {
                c.ints.push_back(v.integer);
                continue;
            }
            break;
        case Value::Kind::Boolean:
            if (c.storage == Column::Storage::Int && c.ints.size() == row) {
                // Booleans are normalised to 0 or 1 before storing.
                c.ints.push_back(v.integer != 0);
                continue;
            }
            break;
        case Value::Kind::Real:
            if (c.storage == Column::Storage::Real && c.reals.size() == row) {
                c.reals.push_back(v.real);
                continue;
            }
            break;
        case Value::Kind::SourceUtf16LE:
            if (textRef(c, v.bytes, v.size, false))
                continue;
            break;
        case Value::Kind::SourceEightBit:
            if (textRef(c, v.bytes, v.size, true))
                continue;
            break;
        default:
            break;
        }
        // Everything else, including conversions and nulls, takes the per-value path.
        appendValue(i, v);
    }
    // Without prescribed extra columns every column now holds this row, so padding is skipped;
    // otherwise endRow adds nulls for the extras.
    if (m_columns.size() == static_cast<size_t>(count))
        closeRow(); // every column has its value
    else
        endRow();
}

// Spans written by a decoder are the column's own.
static_assert(sizeof(ClientDataSet::Column::Span) == sizeof(ClientDataSet::Loader::SourceSpan)
              && std::is_trivially_copyable_v<ClientDataSet::Column::Span>);
// The decoder writes these form numbers and this length limit into spans directly, so both sides
// must agree.
static_assert(ClientDataSet::Column::SourceUtf16LE == 1 && ClientDataSet::Column::SourceEightBit == 2
              && ClientDataSet::Column::kMaxSpanLength == ClientDataSet::Loader::kMaxSourceSpanLength);

bool ClientDataSet::Loader::takeColumns(const char *source, size_t sourceSize, size_t rows, Target *targets)
{
    // Hands the decoder direct pointers into fresh storage for all rows. Only allowed before any
    // row, with no prescribed extra columns and a row count that fits int; otherwise it returns
    // false before changing anything.
    if (!m_fieldsSet || m_inRow || m_rows != 0 || m_lentRows != 0 || m_columns.size() != static_cast<size_t>(m_columnCount)
        || rows > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;
    // m_sourceSize is 0 for a source too large for the spans' offsets
    const bool spans = m_sourceSize != 0 && m_eightBit && source == m_source.constData() && sourceSize == m_sourceSize;
    // Text columns get span storage only when the decoder's buffer is the registered packet at its
    // exact size and an 8-bit table is set; otherwise their values come through setValue.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = *m_columns[i];
        Target &t = targets[i];
        // Shrinking to zero first discards every old bit, so growing to rows yields all flags
        // cleared.
        c.nulls.resize(0);
        c.nulls.resize(rows);
        t.nulls = c.nulls.words();
        switch (c.storage) {
        case Column::Storage::Int:
            c.ints.resize(rows);
            // The target keeps the flag words just set and receives the column's value pointer.
            t = {Target::Form::Integer, c.ints.data(), t.nulls};
            break;
        case Column::Storage::Real:
            c.reals.resize(rows);
            t = {Target::Form::Real, c.reals.data(), t.nulls};
            break;
        case Column::Storage::Text:
            if (spans) {
                c.spans.resize(rows);
                t = {Target::Form::SourceSpan, c.spans.data(), t.nulls};
                // The column references the packet now, since the decoder's spans will point into
                // it.
                c.source = m_source;
                c.eightBit = m_eightBit;
                break;
            }
            [[fallthrough]];
        case Column::Storage::Bytes:
            c.spans.assign(rows, Column::Span{}); // set through setValue, nulls included
            break;
        }
    }
    // Bounds setValue and endColumns; the flags already cover that many rows.
    m_lentRows = rows;
    m_flagRows = rows;
    return true;
}

void ClientDataSet::Loader::setValue(size_t row, int col, const Value &v)
{
    if (row >= m_lentRows)
        throw DataSetError(QStringLiteral("Row %1 outside the rows loaded").arg(row));
    // the per-value calls at that row: its storage is there, so they set it in place
    const int next = m_rows;
    // Treats the given row as the current one: every column already holds more values than row, so
    // slot() returns it directly and the setters overwrite in place.
    m_rows = static_cast<int>(row);
    m_inRow = true;
    try {
        appendValue(col, v);
    } catch (...) {
        // The row position and row state are restored before rethrowing, so a bad value leaves the
        // loader as it was.
        m_rows = next;
        m_inRow = false;
        throw;
    }
    m_rows = next;
    m_inRow = false;
}

void ClientDataSet::Loader::endColumns(size_t rows, size_t spanBytes)
{
    // Every column, flags included, is cut to the rows actually decoded.
    if (rows > m_lentRows)
        throw DataSetError(QStringLiteral("More rows than were lent"));
    // fewer rows than room (rows of other versions left out): the rest goes back
    const bool shrink = rows < m_lentRows / 2;
    for (auto &c : m_columns) {
        c->resizeValues(rows);
        c->nulls.resize(rows);
        if (shrink)
            c->shrinkToFit();
    }
    // Later per-row calls continue after these rows.
    m_rows = static_cast<int>(rows);
    m_flagRows = rows;
    m_lentRows = 0;
    // Adds the decoder's source-span bytes to the total finish() weighs against the packet size.
    m_refBytes += spanBytes;
}

void ClientDataSet::Loader::bytes(int col, const char *data, size_t len)
{
    Column &c = column(col);
    // Binary data goes to Bytes columns as is and to Text columns as UTF-8 text; other columns
    // refuse it.
    if (c.storage == Column::Storage::Bytes)
        c.setBytes(slot(c), data, len);
    else if (c.storage == Column::Storage::Text)
        c.setVariant(slot(c), QVariant(QString::fromUtf8(data, static_cast<qsizetype>(len))));
    else
        throw DataSetError(QStringLiteral("Field %1 does not take binary data").arg(c.def.name));
}

void ClientDataSet::Loader::dateTime(int col, qint64 msecs)
{
    Column &c = column(col);
    // Int columns keep the milliseconds as is, Real columns take tDateTimeFromMsecs of them, and
    // text or binary columns get a QDateTime through setVariant.
    if (c.storage == Column::Storage::Int) {
        integer(col, msecs);
    } else if (c.storage == Column::Storage::Real) {
        c.setReal(slot(c), tDateTimeFromMsecs(msecs));
    } else {
        c.setVariant(slot(c), QVariant(dateTimeFromMsecs(msecs)));
    }
}

void ClientDataSet::Loader::endRow()
{
    if (!m_inRow)
        throw DataSetError(QStringLiteral("Row ended out of order"));
    // columns that got no value in this row (and prescribed extra fields) are null
    const size_t rows = static_cast<size_t>(m_rows) + 1;
    for (auto &c : m_columns)
        if (c->filled() < rows)
            c->appendNullValue();
    closeRow();
}

// Null flags are made ahead of the values, for all columns at once.
void ClientDataSet::Loader::closeRow()
{
    const size_t rows = static_cast<size_t>(m_rows) + 1;
    // Flags for all columns grow geometrically when a row passes the sized count, 1, 2, 4, 8 and
    // so on, or from a reserved 100 straight to 200; between growths the fast paths leave them
    // alone.
    if (rows > m_flagRows) {
        m_flagRows = std::max(rows, 2 * m_flagRows);
        for (auto &c : m_columns)
            if (c->nulls.size() < m_flagRows)
                c->nulls.resize(m_flagRows);
    }
    // Leaves the row, so the next value needs a new beginRow.
    m_inRow = false;
    ++m_rows;
}

void ClientDataSet::Loader::finish()
{
    // A second call after success does nothing.
    if (m_finished)
        return;
    if (!m_fieldsSet)
        throw DataSetError(QStringLiteral("No fields loaded"));
    if (m_inRow)
        throw DataSetError(QStringLiteral("Incomplete row"));
    // Flags that ran ahead are cut to the exact row count.
    for (auto &c : m_columns)
        c->nulls.resize(static_cast<size_t>(m_rows));
    // When under half the packet is referenced, text is copied into pools and columns drop the
    // packet: with 1,000,000 bytes and 300,000 referenced every column copies, while with 600,000
    // the packet stays.
    if (m_refBytes * 2 < static_cast<size_t>(m_source.size()))
        for (auto &c : m_columns)
            c->takeTextFromSource();
    ClientDataSet &ds = *m_ds;
    // display formats and labels of fields that stay survive a reload
    for (auto &c : m_columns) {
        // Matched by name, case-insensitively, among the dataset's current columns before they are
        // replaced; a field whose type changed starts with its default format and label.
        const int old = ds.FieldIndex(c->def.name);
        if (old >= 0 && ds.m_columns[static_cast<size_t>(old)]->def.type == c->def.type) {
            c->displayFormat = ds.m_columns[static_cast<size_t>(old)]->displayFormat;
            c->displayLabel = ds.m_columns[static_cast<size_t>(old)]->displayLabel;
        }
    }
    // Any pending edit in the dataset is discarded before its columns are replaced.
    ds.Cancel();
    ds.m_fieldDefs = m_defs;
    ds.m_columns = std::move(m_columns);
    ds.buildColumns();
    ds.m_rowCount = m_rows;
    ds.m_state = DataSetState::Browse;
    // The cursor starts on the first row, or at -1 for an empty result.
    ds.setCursor(m_rows > 0 ? 0 : -1);
    m_finished = true;
    // Observers learn of the new data through one reset, held back if controls are disabled.
    ds.notifyReset();
}

} // namespace data
