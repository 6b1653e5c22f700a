#include "platform/datasnap/changelog.h"

#include <algorithm>

namespace dsnap {

namespace {

constexpr std::size_t kNone = std::size_t(-1);

} // namespace

bool ChangeLogOrder::reorders(const std::vector<std::uint32_t> &log)
{
    for (std::size_t i = 0; i + 2 < log.size(); i += 3)
        if (log[i + 1] != 0 && log[i + 1] != log[i])
            return true;
    return false;
}

void ChangeLogOrder::status(std::uint8_t s)
{
    m_status.push_back(s);
    m_unchanged.resize(m_unchanged.size() + m_rows.table().columns.size(), 0);
}

void ChangeLogOrder::unchanged(int col)
{
    const std::size_t width = m_rows.table().columns.size();
    if (m_status.empty() || col < 0 || std::size_t(col) >= width)
        return;
    m_unchanged[(m_status.size() - 1) * width + std::size_t(col)] = 1;
}

void ChangeLogOrder::deliver(RowSink &sink)
{
    Table &t = m_rows.table();
    const std::size_t n = std::min(t.rows.size(), m_status.size());
    const std::size_t width = t.columns.size();

    // The record each one replaces (0-based); a replaced record is no longer current.
    std::vector<std::size_t> prev(n, kNone);
    std::vector<bool> replaced(n, false);
    for (std::size_t i = 0; i + 2 < m_log.size(); i += 3) {
        const std::uint32_t rec = m_log[i], before = m_log[i + 1];
        if (rec == 0 || before == 0 || rec == before || rec > n || before > n)
            continue;
        prev[rec - 1] = before - 1;
        replaced[before - 1] = true;
    }

    // Along each chain of versions, oldest first: the place of its first version, and the
    // "not changed" values filled in from the version before. A cycle is cut where it closes.
    std::vector<std::size_t> place(n);
    std::vector<std::uint8_t> state(n, 0); // 0 not seen, 1 on the current chain, 2 done
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < n; ++i) {
        chain.clear();
        for (std::size_t j = i; j != kNone && state[j] == 0; j = prev[j]) {
            state[j] = 1;
            chain.push_back(j);
        }
        for (auto k = chain.rbegin(); k != chain.rend(); ++k) {
            const std::size_t r = *k, p = prev[r];
            if (p == kNone || state[p] != 2) {
                place[r] = r;
                prev[r] = kNone;
            } else {
                place[r] = place[p];
            }
            for (std::size_t c = 0; c < width; ++c)
                if (m_unchanged[r * width + c])
                    t.rows[r][c] = prev[r] == kNone ? Cell{} : t.rows[p][c];
            state[r] = 2;
        }
    }

    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
        if ((m_status[i] & 0x23) == 0 && !replaced[i])
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return place[a] < place[b]; });

    sink.reserve(order.size());
    for (std::size_t i : order)
        replayRow(t.columns, t.rows[i], sink);
}

} // namespace dsnap
