#pragma once

#include "journalformat.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class DmmData;
class QIODevice;

// What a journal holds: its rows in recording order, with the rows of a
// table that a deletion line deleted left out.
struct JournalContents
{
    struct Row
    {
        RecordTable table;
        std::unique_ptr<DmmData> record;
    };
    std::vector<Row> rows;
    // The bytes of the version line and the whole lines read; 0 when the
    // version line is missing or another version's.
    qint64 wholeLength = 0;
    // Something follows the whole lines: a torn or damaged line, garbage,
    // another version.
    bool damaged = false;
};

// Reads a journal from the device's current position to its end, line by
// line, holding at most one line of the longest kind a row can have: every
// whole line before the first bad one counts, the rest is damage.
JournalContents readJournal(QIODevice &device);
