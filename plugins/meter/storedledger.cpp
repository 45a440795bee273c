/*
 * Uses two records: a set of all delivered payloads, which filters duplicates, and a gap-free list
 * from location 1, which tells asked(), admit() and finished() where to resume and whether the
 * memory changed.
 */
#include "storedledger.h"

int StoredLedger::firstToAsk() const
{
    return m_inOrder.empty() ? 1 : int(m_inOrder.size());
}

void StoredLedger::asked(int first)
{
    m_checkAt = first > 1 && first <= int(m_inOrder.size()) ? first : 0;
    m_checked = false;
    m_changed = false;
}

bool StoredLedger::admit(const std::vector<std::uint8_t> &payload, int location)
{
    if (location > 0 && location == m_checkAt) {
        m_checked = true;
        m_changed = payload != m_inOrder[std::size_t(location - 1)];
    }
    if (!m_changed && location > 0 && location == int(m_inOrder.size()) + 1)
        m_inOrder.push_back(payload);
    return m_delivered.insert(payload).second;
}

int StoredLedger::finished(int count)
{
    const bool changed = m_changed || (m_checkAt > 0 && !m_checked) || count < int(m_inOrder.size());
    m_checkAt = 0;
    if (changed) {
        m_inOrder.clear();
        return 1;
    }
    // With 5 readings held and a count of 8 this returns 5, not 6, so location 5 is compared
    // again.
    return int(m_inOrder.size()) < count ? firstToAsk() : 0;
}
