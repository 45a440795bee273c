#pragma once

struct ChartPoint;
class DmmData;
class IMyDmm;
class QString;

// What a delivered reading is, as far as the display and the tables care.
enum class ReadingKind { LiveResistance, StoredResistance, Voltage, Invalid };

ReadingKind readingKind(const DmmData &data);

// Decides whether a live reading (resistance or voltage) becomes a row of a
// table that now holds rowCount rows: the sample limit unless the recording is
// infinite, then skip-repeat against the one text shared by both kinds. An
// admitted reading becomes the new lastRecordedText.
bool admitLiveReading(IMyDmm &settings, int rowCount, const QString &valueText,
                      QString &lastRecordedText);

// The chart point of a recorded reading; resistance is plotted in megohms.
ChartPoint *chartPointOf(const DmmData &data);
