#include "pcclock.h"

namespace {
// Qt's own conversion goes through the C library only from the epoch to the
// end of 2037, and derives other instants in ways of its own: those instants
// are converted by Qt each time.
constexpr qint64 LastSecondOfLocaltime = 2145916799;
} // namespace

QDateTime PcClock::at(qint64 msecsSinceEpoch)
{
    const qint64 second = msecsSinceEpoch / 1000;
    if (msecsSinceEpoch < 0 || second > LastSecondOfLocaltime)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime);
    if (second != cachedSecond) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime);
        // The wall clock's reading against the instant, whatever the zone
        // did to get there.
        const qint64 wall = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
        offsetSeconds = int((wall - second * 1000) / 1000);
        cachedSecond = second;
    }
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, offsetSeconds);
}

QDateTime PcClock::now()
{
    return at(QDateTime::currentMSecsSinceEpoch());
}
