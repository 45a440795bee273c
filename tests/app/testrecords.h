/*
 * Builds filled-in readings on the heap, each a new object without a parent that the caller must
 * hand on or delete. The resistance readings share one set of fixed values, while the voltage
 * reading sets only a few fields of its own.
 */
#pragma once

#include <dmmdata.h>

#include <QVariantList>

// Readings as the meter plug-in delivers them, for the main-window tests.
namespace TestRecords {

inline FunctionState state(bool active, const QVariantList &values)
{
    FunctionState s;
    s.active = active;
    s.values = values;
    return s;
}

// A live resistance reading with every indication off.
inline DmmData *live(const QString &text = QStringLiteral("12.5"))
{
    auto *data = new DmmData;
    data->setMode(0);
    data->setSource(1);
    data->setTimestamp(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    data->setMeterDateTime(QDateTime(QDate(2019, 2, 3), QTime(4, 5, 6)));
    // Does not follow the text: live("1999") still carries 12.5, so a test that needs both to
    // agree must set the value too.
    data->setValue(12.5);
    data->setValueText(text);
    data->setUnitExponent(0);
    data->setUnitPrefix(QStringLiteral("M"));
    data->setSetVoltage(500);
    data->setOutputVoltage(512);
    data->setCurrentPrefix(QStringLiteral("m"));
    data->setTestCurrent(0.5);
    data->setTimingState(state(false, {0, 0}));
    data->setCompareState(state(false, {0, 0, 0, 0, 0}));
    return data;
}

inline DmmData *stored(const QString &text = QStringLiteral("3.3"))
{
    DmmData *data = live(text);
    // The one change from live(); the value stays 12.5 beside the default text 3.3.
    data->setSource(0);
    return data;
}

inline DmmData *voltage(const QString &text = QStringLiteral("230"), bool dc = false)
{
    auto *data = new DmmData;
    data->setMode(1);
    data->setTimestamp(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    // Here the number follows the text: "230" gives 230.0, and text that is not a number gives 0.
    data->setValue(text.toDouble());
    data->setValueText(text);
    data->setIsDc(dc);
    return data;
}

} // namespace TestRecords
