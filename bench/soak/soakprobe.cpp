/*
 * Bytes given to slotBytes() pass through one long-lived decoder, so a frame split between two
 * calls still counts; timer ticks update the gap maximum separately.
 */
#include "soakprobe.h"

#include <hx402rprotocol.h>

#include <QByteArray>
#include <QTimerEvent>

SoakProbe::SoakProbe(QObject *parent)
    : QObject(parent)
{
    startTimer(10, Qt::PreciseTimer);
    sinceTick.start();
}

void SoakProbe::restartWindow()
{
    maxGap = 0;
    // Restarted as well, so time before the new window is not counted in its first gap.
    sinceTick.restart();
}

void SoakProbe::slotBytes(const QByteArray &data)
{
    for (const hx402r::Message &m : decoder.feed(reinterpret_cast<const std::uint8_t *>(data.constData()),
                                                 std::size_t(data.size()))) {
        if (m.type == hx402r::Reading && hx402r::decodeMeasurement(m.payload))
            ++readings;
    }
}

void SoakProbe::timerEvent(QTimerEvent *)
{
    maxGap = std::max(maxGap, sinceTick.restart());
}
