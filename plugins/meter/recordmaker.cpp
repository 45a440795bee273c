/*
 * Builds a new record from each decoded measurement, keeping the latest prefixes, indicator states
 * and instrument time as members. A field equal to the previous reading's is passed on from the
 * kept value, so runs of similar readings avoid replacing it. Calls therefore update shared state,
 * though a record's contents depend only on its own measurement and timestamp.
 */
#include "recordmaker.h"

#include "hx402rprotocol.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

FunctionState locationState(bool active, int location)
{
    // Splits into three digits with leading zeros: location 42 gives 0, 4, 2. Above 999 the first
    // entry would no longer be one digit.
    return {active, {location / 100, location / 10 % 10, location % 10}};
}

QDateTime meterDateTime(const hx402r::DateTime &t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

bool sameTime(const hx402r::DateTime &a, const hx402r::DateTime &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute
        && a.second == b.second;
}

QString currentPrefixText(char prefix)
{
    return prefix ? QString(QLatin1Char(prefix)) : QString();
}

} // namespace

// The returned reference is to the kept value, which a later call may overwrite, so it must be
// used at once.
const FunctionState &RecordMaker::shared(FunctionState &last, FunctionState next)
{
    if (next.active != last.active || next.values != last.values)
        last = std::move(next);
    return last;
}

const QString &RecordMaker::shared(QString &last, const QString &next)
{
    if (next != last)
        last = next;
    return last;
}

const QDateTime &RecordMaker::sharedMeterTime(const hx402r::DateTime &time)
{
    // Comparing the plain fields first avoids building a QDateTime for a repeated time;
    // meterFields is empty until the first reading.
    if (!meterFields || !sameTime(time, *meterFields)) {
        meterFields = time;
        meterTime = meterDateTime(time);
    }
    return meterTime;
}

// The caller owns the record, which is created without a parent.
DmmData *RecordMaker::make(const hx402r::Measurement &m, const QDateTime &timestamp)
{
    auto *record = new DmmData;
    record->setTimestamp(timestamp);
    record->setValue(m.value());
    record->setValueText(QString::fromLatin1(m.text.data(), int(m.text.size())));
    record->setUnitExponent(m.unitExponent);
    record->setUnitPrefix(shared(unitPrefix, m.kind == 0 ? QString::fromLatin1(hx402r::resistancePrefix(m.unitExponent))
                                                         : QString()));
    record->setSetVoltage(m.setVoltage);
    record->setOutputVoltage(m.outputVoltage);
    record->setSource(m.source);
    record->setMeterDateTime(sharedMeterTime(m.meterTime));
    record->setStoreState(shared(store, locationState(m.storeActive, m.storeLocation)));
    record->setLoadState(shared(load, locationState(m.recallActive, m.recallLocation)));
    record->setTimingState(shared(timing, {m.timerActive, {m.timerMinutes, m.timerSeconds}}));
    const int limit = m.limitDigits;
    // A limit of 250 in G with verdict fail gives 2, 5, 0, 1, 2.
    record->setCompareState(
        shared(compare, {m.comparatorActive, {limit / 100, limit / 10 % 10, limit % 10, m.limitUnit, m.verdict}}));
    record->setAbsorptionRatio(m.absorptionRatio);
    record->setPolarizationIndex(m.polarizationIndex);
    record->setCurrentPrefix(shared(currentPrefix, currentPrefixText(m.currentPrefix)));
    record->setTestCurrent(m.current());
    record->setMode(m.kind);
    record->setIsDc(m.dc);
    return record;
}
