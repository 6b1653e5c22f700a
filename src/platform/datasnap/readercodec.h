#pragma once
// Readers (row sets): column descriptors and row blocks of a Table, and their decoding into a
// RowSink.

#include "platform/datasnap/fieldcodec.h"
#include "platform/datasnap/messages.h"
#include "platform/datasnap/table.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dsnap {

ColumnDesc toReaderColumn(const Column &c);
// Throws ProtocolError for column types a table cannot hold (nested tables, callbacks ...).
Column fromReaderColumn(const ColumnDesc &d);

// A cell too large for one field: its first 65535 bytes are in the block, the rest here.
struct PendingCell {
    int column = 0;
    std::string rest;
};

// Appends whole rows of `table` from row `first` on until the block holds at least
// `blockBytes` bytes (always at least one row), and returns the index of the next row. A row
// with a cell too large for one field ends the block; the rests of its cells go to `pending`.
std::size_t encodeRowBlock(const Table &table, std::size_t first, std::size_t blockBytes, std::string &out,
                           std::vector<PendingCell> &pending);

class RowDecoder {
public:
    // Returns the rest of a continued cell (column ordinal, row index within the block); only
    // the block's last row can have one.
    using FetchRest = std::function<std::string(int column, std::size_t rowInBlock)>;

    RowDecoder(const std::vector<ColumnDesc> &columns, CodecOptions options = {});
    const std::vector<Column> &columns() const { return m_columns; }
    // Delivers the rows of one block to `sink` (beginRow .. endRow each); returns their number.
    // Continued cells are only valid in the last row of a block.
    std::size_t decode(std::string_view block, RowSink &sink, const FetchRest &fetch = {});

private:
    void deliver(RowSink &sink, int col, std::string_view payload);
    std::vector<ColumnDesc> m_desc;
    std::vector<Column> m_columns;
    std::vector<WireForm> m_forms;
    CodecOptions m_options;
    std::u16string m_scratch;
};

} // namespace dsnap
