#pragma once

#include <cstdint>
#include <set>
#include <vector>

// Remembers which of the instrument's stored readings this run of the
// program has delivered, so that each reaches the tables once however often
// the link is made again (Disconnect and Connect, unplug and replug).
//
// A stored reading is known by its whole Reading payload, which holds its
// memory location, the instrument's date and time and the value. The ledger
// also keeps how far the memory has been read from location 1 without a gap,
// so that a transfer asks only from there on: from the last location it has,
// whose reading must come back unchanged. When it does not (the memory was
// cleared, or another instrument is on the line) or the memory now holds
// fewer readings, the memory has changed and is read again from location 1;
// readings delivered before are still not delivered twice.
class StoredLedger
{
public:
    // The location the next transfer asks from.
    int firstToAsk() const;
    // A transfer from `first` on was asked for.
    void asked(int first);
    // A stored reading arrived with its memory location (0 when it carries
    // none): true when it is new, to be delivered.
    bool admit(const std::vector<std::uint8_t> &payload, int location);
    // The transfer ended with `count` readings in the memory. Returns the
    // location to ask from again (the memory changed, or readings were lost
    // on the line), or 0 when the memory has been read through.
    int finished(int count);

private:
    std::set<std::vector<std::uint8_t>> m_delivered;
    // The payloads of locations 1 ... size, read without a gap.
    std::vector<std::vector<std::uint8_t>> m_inOrder;
    int m_checkAt = 0; // the location asked from again; 0: none
    bool m_checked = false;
    bool m_changed = false;
};
