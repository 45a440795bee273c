#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <framedecoder.h>

class QByteArray;

// Watches a soak run from the outside: counts the valid readings that cross
// the bridge (decoding the same byte stream the meter plug-in gets) and
// measures the event loop's responsiveness as the longest gap between the
// ticks of a 10 ms timer, over a window that can be restarted.
class SoakProbe : public QObject
{
    Q_OBJECT

public:
    explicit SoakProbe(QObject *parent = nullptr);

    qint64 readingsOnTheWire() const { return readings; }
    // Longest gap in ms since the last restartWindow().
    qint64 longestGap() const { return maxGap; }
    void restartWindow();

public Q_SLOTS:
    void slotBytes(const QByteArray &data);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    hx402r::FrameDecoder decoder;
    qint64 readings = 0;
    QElapsedTimer sinceTick;
    qint64 maxGap = 0;
};
