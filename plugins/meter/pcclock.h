#pragma once

#include <QDateTime>

#include <limits>

// The PC's local time, as QDateTime::currentDateTime() gives it, for the
// time stamp of every reading.
//
// On Linux, Qt's local-time conversion calls tzset(), and glibc then looks at
// /etc/localtime again (a stat) whenever TZ is unset: at thousands of readings
// a second that was a large part of the recording's work. Qt converts whole
// seconds since the epoch, so the UTC offset of one second holds for all its
// milliseconds: the clock asks the zone once per UTC second and gives the
// time with that offset (a Qt::OffsetFromUTC time: a Qt::LocalTime one asks
// the zone again when it is made). A changed time-zone setting of the PC
// shows from the next second on; a daylight-saving change falls on a whole
// second and shows at exactly that instant. On Windows the clock is Qt's own
// current time.
class PcClock
{
public:
    QDateTime now();

    // Linux: the local time of an instant, equal in date, time of day and
    // instant to QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime).
    QDateTime at(qint64 msecsSinceEpoch);

private:
    qint64 cachedSecond = std::numeric_limits<qint64>::min();
    int offsetSeconds = 0; // of cachedSecond
};
