#pragma once
// Shared body of the packet decoder targets: what a decoder accepts, our writer must write
// stably — writing what was read back from our own bytes gives the same bytes; and a decoder
// that hands over whole rows gives the same table as value by value.

#include "platform/datasnap/error.h"
#include "platform/datasnap/packet.h"
#include "platform/datasnap/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

// Takes whole rows (with text in place) and builds the same table as TableBuilder.
class RowTableBuilder : public dsnap::TableBuilder {
public:
    explicit RowTableBuilder(dsnap::CodePage cp) : m_table(dsnap::decodeTable(cp)) {}
    bool takesRows() const override { return true; }
    void row(const dsnap::RowValue *values, std::size_t count) override
    {
        using Kind = dsnap::RowValue::Kind;
        beginRow();
        for (std::size_t i = 0; i < count; ++i) {
            const dsnap::RowValue &v = values[i];
            const int col = int(i);
            switch (v.kind) {
            case Kind::Null: null(col); break;
            case Kind::Integer: integer(col, v.integer); break;
            case Kind::Real: real(col, v.real); break;
            case Kind::Boolean: boolean(col, v.integer != 0); break;
            case Kind::DateTime: dateTime(col, v.integer); break;
            case Kind::Text: text(col, v.text, v.size); break;
            case Kind::Bytes: bytes(col, v.bytes, v.size); break;
            case Kind::Utf16InPlace:
            case Kind::EightBitInPlace: {
                const auto *b = reinterpret_cast<const unsigned char *>(v.bytes);
                const bool eightBit = v.kind == Kind::EightBitInPlace;
                std::u16string t(eightBit ? v.size : v.size / 2, u'\0');
                for (std::size_t k = 0; k < t.size(); ++k)
                    t[k] = eightBit ? m_table[b[k]] : char16_t(b[2 * k] | (b[2 * k + 1] << 8));
                text(col, t.data(), t.size());
                break;
            }
            }
        }
        endRow();
    }

private:
    const char16_t *m_table;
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
