// Parameter rows and reader row blocks: field walking, every value decoder, the reader
// decoder over fuzzed column types, and OleVariant contents.
#include "platform/datasnap/error.h"
#include "platform/datasnap/fieldcodec.h"
#include "platform/datasnap/readercodec.h"
#include "platform/datasnap/row.h"
#include "platform/datasnap/variant.h"

#include <cstddef>
#include <cstdint>

using namespace dsnap;

namespace {

// Drops every callback, so only the decoder's own walking and limit checks run.
class NullSink : public RowSink {
public:
    void setColumns(const std::vector<Column> &) override {}
    void beginRow() override {}
    void null(int) override {}
    void integer(int, std::int64_t) override {}
    void real(int, double) override {}
    void boolean(int, bool) override {}
    void text(int, const char16_t *, std::size_t) override {}
    void bytes(int, const char *, std::size_t) override {}
    void dateTime(int, std::int64_t) override {}
    void endRow() override {}
};

// There are 26 type codes, and a byte picks one by taking it modulo 26.
const std::int32_t kTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 18, 19, 24, 25, 26, 27, 28, 29, 33, 35, 36, 37};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    Limits limits;
    limits.maxValueBytes = 1 << 20;
    const CodecOptions options{CodePage::Windows1254, limits};
    // The first bytes choose the column types, the rest is the row data.
    const std::size_t ncols = 1 + data[0] % 8;
    // One count byte plus one type byte per column must fit. For example, data[0] = 10 gives 3
    // columns and needs at least 4 bytes.
    if (size < 1 + ncols)
        return 0;
    std::vector<ColumnDesc> cols;
    for (std::size_t i = 0; i < ncols; ++i) {
        ColumnDesc d;
        d.name = "C" + std::to_string(i);
        // The same byte chooses the type and, through its high bit, subtype 22. So the high bit
        // also shifts which code the modulo picks.
        d.dataType = kTypes[data[1 + i] % (sizeof kTypes / sizeof kTypes[0])];
        d.subType = (data[1 + i] & 0x80) ? 22 : 0;
        // Codes 35 and 37 never reach RowDecoder as column types, though the field-by-field walk
        // below still decodes with them.
        if (d.dataType == 35 || d.dataType == 37)
            d.dataType = 26;
        cols.push_back(d);
    }
    // The row data is every byte after the column type bytes.
    const std::string_view rows(reinterpret_cast<const char *>(data + 1 + ncols), size - 1 - ncols);
    try {
        RowDecoder dec(cols, options);
        NullSink sink;
        // The tail callback answers "tail" for any column and index.
        dec.decode(rows, sink, [](int, std::size_t) { return std::string("tail"); });
    } catch (const ProtocolError &) {
    }
    try {
        RowReader r(rows);
        std::size_t k = 0;
        // The same bytes are walked as raw fields, each decoded as the next code in kTypes in
        // turn. A bad value is caught per field, while an error from next ends the walk.
        while (!r.atEnd()) {
            const RawField f = r.next();
            const std::int32_t t = kTypes[k++ % (sizeof kTypes / sizeof kTypes[0])];
            try {
                decodeValue(t, 0, f, options);
            } catch (const ProtocolError &) {
            }
        }
    } catch (const ProtocolError &) {
    }
    try {
        // The whole row data is also read as one OleVariant.
        decodeVariant(rows, limits);
    } catch (const ProtocolError &) {
    }
    return 0;
}
