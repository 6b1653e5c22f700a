#pragma once
// The rows of a dataset packet saved with a change log (dataset param CHANGE_LOG), put back in
// the order of the current view. The packet holds every version of a row in record order: a
// changed row keeps its first version where it stood and gets its newer versions appended
// with new record numbers; the log links each newer version to the record it replaces.
//
//   ChangeLogOrder order(triples);          // CHANGE_LOG: record, record it replaces or 0, status
//   order.rows().setColumns(columns);
//   for each row of the packet: order.status(s); rows().beginRow(); values (unchanged(col)
//                               for a value flagged "not changed"); rows().endRow();
//   order.deliver(sink);

#include "platform/datasnap/table.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dsnap {

class ChangeLogOrder {
public:
    // True when some record of the log replaces another; otherwise the packet's own order is
    // the view's order and the rows need not be gathered.
    static bool reorders(const std::vector<std::uint32_t> &log);

    explicit ChangeLogOrder(std::vector<std::uint32_t> log) : m_log(std::move(log)) {}

    // Every top-level row of the packet, whatever its status; record numbers count them from 1.
    RowSink &rows() { return m_rows; }
    // Before each row: its status byte.
    void status(std::uint8_t s);
    // Within a row: the column's value is the one of the version it replaces.
    void unchanged(int col);

    // The current view, columns excepted: each row where its first version stood, with the
    // values of its latest version ("not changed" values taken from the version before, NULL
    // when there is none); originals, replaced and deleted versions and unused slots left out.
    void deliver(RowSink &sink);

private:
    std::vector<std::uint32_t> m_log;
    TableBuilder m_rows;
    std::vector<std::uint8_t> m_status;
    std::vector<std::uint8_t> m_unchanged; // one flag per cell, row by row
};

} // namespace dsnap
