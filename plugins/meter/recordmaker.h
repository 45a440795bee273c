#pragma once

#include "hx402rprotocol.h"

#include <dmmdata.h>

#include <QDateTime>
#include <QString>

#include <optional>

// Makes a new, completely filled record for each decoded reading, without a
// parent. The digit lists hold 3 (store, recall), 2 (timer) and 5
// (comparator) values whether or not their indication is active.
//
// Consecutive readings mostly show the same indications and prefixes, so a
// state or prefix equal to the one last handed out is handed out again as a
// copy of it: the records then share one implicitly shared value list, where
// each would otherwise hold its own thirteen heap-allocated QVariants, most of
// a record's memory in a long recording. The instrument's time, a local time,
// changes once a second of its clock: a reading with the time of the one
// before gets the same date and time again, without a second conversion
// through the time zone.
class RecordMaker
{
public:
    DmmData *make(const hx402r::Measurement &measurement, const QDateTime &timestamp);

private:
    static const FunctionState &shared(FunctionState &last, FunctionState next);
    static const QString &shared(QString &last, const QString &next);
    const QDateTime &sharedMeterTime(const hx402r::DateTime &time);

    FunctionState store;
    FunctionState load;
    FunctionState timing;
    FunctionState compare;
    QString unitPrefix;
    QString currentPrefix;
    std::optional<hx402r::DateTime> meterFields;
    QDateTime meterTime; // of meterFields
};
