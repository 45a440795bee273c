#pragma once

#include <QMutex>
#include <QThread>

#include <atomic>

class SerialDev;

// Wakes every 100 ms and posts a queued readData() to its target, which lives
// on the GUI thread. It never touches the device itself.
class ReadThread : public QThread
{
public:
    explicit ReadThread(SerialDev *target);

    void requestStop() { stopRequested = true; }
    // Stops posting to the target for good; for a thread that outlives it.
    void detach();

protected:
    void run() override;

private:
    std::atomic<bool> stopRequested{false};
    QMutex targetMutex;
    SerialDev *target;
};
