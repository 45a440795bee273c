/*
 * Holds the rules that turn a delivered reading into a table row and a chart point. readingKind()
 * sorts it by mode and source, admitLiveReading() decides whether a live one is recorded, and
 * chartPointOf() converts it for plotting.
 */
#include "recordingrules.h"

#include "chart/chartpoint.h"

#include <dmmdata.h>
#include <imydmm.h>

#include <cmath>

ReadingKind readingKind(const DmmData &data)
{
    if (data.mode() == 1)
        return ReadingKind::Voltage;
    if (data.mode() != 0)
        return ReadingKind::Invalid;
    switch (data.source()) {
    case 1:
        return ReadingKind::LiveResistance;
    case 0:
        return ReadingKind::StoredResistance;
    default:
        return ReadingKind::Invalid;
    }
}

bool admitLiveReading(IMyDmm &settings, int rowCount, const QString &valueText,
                      QString &lastRecordedText)
{
    // With 100 sample points, a table of 99 rows takes one more and a table of 100 refuses. A
    // refusal here or below leaves lastRecordedText as it was.
    if (!settings.infinite() && rowCount >= settings.samplePoints())
        return false;
    if (settings.skipRepeat() && lastRecordedText == valueText)
        return false;
    lastRecordedText = valueText;
    return true;
}

// The point is allocated here and passes to the caller, who has to delete it or hand it on.
ChartPoint *chartPointOf(const DmmData &data)
{
    auto *point = new ChartPoint;
    if (data.mode() == 1) {
        point->time = data.timestamp();
        point->value = data.value();
        point->display = QStringLiteral("%1 V%2").arg(data.valueText()).arg(
            data.isDc() ? QStringLiteral("DC") : QStringLiteral("AC"));
        return point;
    }
    point->time = data.source() == 0 ? data.meterDateTime() : data.timestamp();
    // The exponent counts steps of a thousand from megohms: a value of 5 with exponent -1 is
    // plotted as 0.005.
    point->value = data.value() * std::pow(10.0, 3.0 * data.unitExponent());
    point->display = QStringLiteral("%1%2%3 %4V")
                         .arg(data.valueText())
                         .arg(data.unitPrefix())
                         .arg(QChar(0x03A9))
                         .arg(data.outputVoltage());
    return point;
}
