#pragma once

#include <dmmdata.h>

#include <QDateTime>
#include <QStringList>

// Readings for the journal tests, and what of a reading the journal must
// bring back.
namespace JournalRecords {

// Reading i of a recording: resistance live, stored and voltage by turns,
// every field set and each reading's texts its own.
inline DmmData *reading(int i)
{
    auto *d = new DmmData;
    const int kind = i % 3;
    d->setMode(kind == 2 ? 1 : 0);
    d->setSource(kind == 1 ? 0 : 1);
    d->setTimestamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 0, 7)).addMSecs(qint64(i) * 1001));
    d->setMeterDateTime(QDateTime(QDate(2026, 3, 29), QTime(1, 59, 30)).addSecs(i));
    d->setValue(1.25 + i / 7.0);
    d->setValueText(QString::number(1.25 + i / 7.0, 'f', 2));
    d->setUnitExponent(kind == 2 ? 0 : i % 4 - 1);
    d->setUnitPrefix(kind == 2 ? QString() : QStringLiteral("kMGT").mid(i % 4, 1));
    d->setSetVoltage(500 + i % 3);
    d->setOutputVoltage(498 + i % 5);
    d->setIsDc(i % 2 == 0);
    d->setStoreState({i % 2 == 1, {i % 1000 / 100, i % 100 / 10, i % 10}});
    d->setLoadState({kind == 1, {0, i % 100 / 10, i % 10}});
    d->setTimingState({i % 5 == 0, {i % 60, i % 59}});
    d->setCompareState({i % 4 == 0, {1, 2, 3, i % 2, i % 4}});
    d->setAbsorptionRatio(i % 300);
    d->setPolarizationIndex(i % 400);
    d->setCurrentPrefix(QStringLiteral("pnum").mid(i % 4, 1));
    d->setTestCurrent(-0.1 * i);
    return d;
}

inline QString stateText(const FunctionState &s)
{
    QStringList values;
    for (const QVariant &v : s.values)
        values << v.toString();
    return QStringLiteral("%1:%2").arg(s.active).arg(values.join(QLatin1Char(',')));
}

// Every field of the record, times to the millisecond, numbers exactly.
inline QString fieldsOf(const DmmData &d)
{
    const QString time = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
    return QStringList{QString::number(d.mode()), QString::number(d.source()), d.timestamp().toString(time),
                       d.meterDateTime().toString(time), d.valueText(), QString::number(d.value(), 'g', 17),
                       QString::number(d.unitExponent()), d.unitPrefix(), QString::number(d.setVoltage()),
                       QString::number(d.outputVoltage()), QString::number(d.isDc()), stateText(d.storeState()),
                       stateText(d.loadState()), stateText(d.timingState()), stateText(d.compareState()),
                       QString::number(d.absorptionRatio()), QString::number(d.polarizationIndex()),
                       d.currentPrefix(), QString::number(d.testCurrent(), 'g', 17)}
        .join(QLatin1Char('|'));
}

} // namespace JournalRecords
