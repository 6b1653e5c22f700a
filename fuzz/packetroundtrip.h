#pragma once
// Shared body of the packet decoder targets: what a decoder accepts, our writer must write
// stably — writing what was read back from our own bytes gives the same bytes; and a decoder
// that hands over whole rows, or writes whole columns, gives the same table as value by value.

#include "platform/datasnap/error.h"
#include "platform/datasnap/packet.h"
#include "platform/datasnap/text.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

// A whole-row or whole-column value as the per-value calls would have given it.
inline dsnap::Cell cellOf(const dsnap::RowValue &v, const char16_t *eightBitTable)
{
    using Kind = dsnap::RowValue::Kind;
    switch (v.kind) {
    case Kind::Null: break;
    case Kind::Integer: case Kind::DateTime: return v.integer;
    case Kind::Real: return v.real;
    case Kind::Boolean: return v.integer != 0;
    case Kind::Text: return std::u16string(v.text, v.size);
    case Kind::Bytes: return std::string(v.bytes, v.size);
    case Kind::Utf16InPlace:
    case Kind::EightBitInPlace: {
        const auto *b = reinterpret_cast<const unsigned char *>(v.bytes);
        const bool eightBit = v.kind == Kind::EightBitInPlace;
        std::u16string t(eightBit ? v.size : v.size / 2, u'\0');
        for (std::size_t k = 0; k < t.size(); ++k)
            t[k] = eightBit ? eightBitTable[b[k]] : char16_t(b[2 * k] | (b[2 * k + 1] << 8));
        return t;
    }
    }
    return std::monostate{};
}

// Takes whole rows (with text in place) and builds the same table as TableBuilder.
class RowTableBuilder : public dsnap::TableBuilder {
public:
    explicit RowTableBuilder(dsnap::CodePage cp) : m_table(dsnap::decodeTable(cp)) {}
    bool takesRows() const override { return true; }
    void row(const dsnap::RowValue *values, std::size_t count) override
    {
        beginRow();
        for (std::size_t i = 0; i < count; ++i)
            table().rows.back().at(i) = cellOf(values[i], m_table);
        endRow();
    }

private:
    const char16_t *m_table;
};

// Takes whole columns: numbers into arrays, text as spans of the packet, binary values (and
// whatever else the targets do not hold) one by one; builds the same table as TableBuilder.
class ColumnTableBuilder : public dsnap::TableBuilder {
public:
    explicit ColumnTableBuilder(dsnap::CodePage cp) : m_table(dsnap::decodeTable(cp)) {}
    bool takeColumns(std::string_view bytes, std::size_t rows, dsnap::ColumnTarget *targets) override
    {
        using Form = dsnap::ColumnTarget::Form;
        const auto &columns = table().columns;
        m_bytes = bytes;
        m_forms.assign(columns.size(), Form::None);
        m_values.assign(columns.size(), std::vector<std::uint64_t>(rows, 0xA5A5A5A5A5A5A5A5u)); // each row is written
        m_nulls.assign(columns.size(), std::vector<std::uint64_t>((rows + 63) / 64));
        m_set.clear();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const dsnap::ColumnType t = columns[i].type;
            if (dsnap::isIntegerColumn(t) || dsnap::isTemporalColumn(t) || t == dsnap::ColumnType::Boolean)
                m_forms[i] = Form::Integer;
            else if (dsnap::isRealColumn(t))
                m_forms[i] = Form::Real;
            else if (dsnap::isTextColumn(t))
                m_forms[i] = Form::SourceSpan;
            targets[i] = {m_forms[i], m_values[i].data(), m_nulls[i].data()};
        }
        return true;
    }
    void columnValue(std::size_t row, int col, const dsnap::RowValue &value) override
    {
        m_set[{row, col}] = cellOf(value, m_table);
    }
    void endColumns(std::size_t rows, std::size_t) override
    {
        using Form = dsnap::ColumnTarget::Form;
        const auto &columns = table().columns;
        for (std::size_t r = 0; r < rows; ++r) {
            beginRow();
            for (std::size_t c = 0; c < columns.size(); ++c) {
                dsnap::Cell &cell = table().rows.back()[c];
                const std::uint64_t v = m_values[c][r];
                if (const auto set = m_set.find({r, int(c)}); set != m_set.end())
                    cell = set->second;
                else if ((m_nulls[c][r / 64] >> (r % 64)) & 1)
                    cell = std::monostate{};
                else if (m_forms[c] == Form::Integer)
                    cell = columns[c].type == dsnap::ColumnType::Boolean ? dsnap::Cell(v != 0) : dsnap::Cell(std::int64_t(v));
                else if (m_forms[c] == Form::Real)
                    cell = std::bit_cast<double>(v);
                else if (m_forms[c] == Form::SourceSpan)
                    cell = spanText(v);
            }
            endRow();
        }
    }

private:
    dsnap::Cell spanText(std::uint64_t v) const
    {
        const auto span = std::bit_cast<dsnap::SourceSpan>(v);
        dsnap::RowValue text;
        text.kind = (span.packed & 3) == dsnap::SourceSpan::kEightBit ? dsnap::RowValue::Kind::EightBitInPlace
                                                                      : dsnap::RowValue::Kind::Utf16InPlace;
        text.bytes = m_bytes.substr(span.offset, span.packed >> 2).data();
        text.size = span.packed >> 2;
        return cellOf(text, m_table);
    }
    const char16_t *m_table;
    std::string_view m_bytes;
    std::vector<dsnap::ColumnTarget::Form> m_forms;
    std::vector<std::vector<std::uint64_t>> m_values, m_nulls;
    std::map<std::pair<std::size_t, int>, dsnap::Cell> m_set;
};

// Table equality where a NaN equals the same NaN.
inline bool sameTable(const dsnap::Table &a, const dsnap::Table &b)
{
    if (!(a.columns == b.columns) || a.rows.size() != b.rows.size())
        return false;
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        if (a.rows[r].size() != b.rows[r].size())
            return false;
        for (std::size_t c = 0; c < a.rows[r].size(); ++c) {
            const auto *x = std::get_if<double>(&a.rows[r][c]);
            const auto *y = std::get_if<double>(&b.rows[r][c]);
            if (x && y ? std::memcmp(x, y, sizeof *x) != 0 : !(a.rows[r][c] == b.rows[r][c]))
                return false;
        }
    }
    return true;
}

template <class Decode>
int packetRoundTrip(const std::uint8_t *data, std::size_t size, Decode decode)
{
    using namespace dsnap;
    PacketOptions o;
    o.limits.maxPacketRows = 100000;
    TableBuilder b;
    try {
        decode(std::string_view(reinterpret_cast<const char *>(data), size), b, o);
    } catch (const ProtocolError &) {
        return 0;
    }
    dsnap::Table table = b.take();
    RowTableBuilder rows(o.codePage);
    decode(std::string_view(reinterpret_cast<const char *>(data), size), rows, o);
    if (!sameTable(rows.take(), table))
        std::abort();
    ColumnTableBuilder columns(o.codePage);
    decode(std::string_view(reinterpret_cast<const char *>(data), size), columns, o);
    if (!sameTable(columns.take(), table))
        std::abort();
    std::string once;
    try {
        once = writePacket(table, o);
    } catch (const ProtocolError &) {
        return 0; // a table the writer refuses (a value out of range for its column and the like)
    }
    // Our own bytes must read back (an exception here is a finding) and write the same again.
    if (writePacket(readPacket(once, o), o) != once)
        std::abort();
    return 0;
}
