#pragma once

#include <dmmdata.h>

#include <QString>

class QDateTime;

namespace hx402r {
struct Measurement;
}

// Makes a new, completely filled record for each decoded reading, without a
// parent. The digit lists hold 3 (store, recall), 2 (timer) and 5
// (comparator) values whether or not their indication is active.
//
// Consecutive readings mostly show the same indications and prefixes, so a
// state or prefix equal to the one last handed out is handed out again as a
// copy of it: the records then share one implicitly shared value list, where
// each would otherwise hold its own thirteen heap-allocated QVariants, most of
// a record's memory in a long recording.
class RecordMaker
{
public:
    DmmData *make(const hx402r::Measurement &measurement, const QDateTime &timestamp);

private:
    static const FunctionState &shared(FunctionState &last, FunctionState next);
    static const QString &shared(QString &last, const QString &next);

    FunctionState store;
    FunctionState load;
    FunctionState timing;
    FunctionState compare;
    QString unitPrefix;
    QString currentPrefix;
};
