#include "serialdev.h"

#include "readthread.h"

#include <QDebug>

namespace {
constexpr unsigned long StopWaitMs = 3000;
}

SerialDev::SerialDev(QObject *parent)
    : QObject(parent)
{
}

SerialDev::~SerialDev()
{
    stopReadThread();
    // A thread still running must not post to this object once it is gone.
    for (const QPointer<ReadThread> &stray : qAsConst(strayThreads)) {
        if (stray)
            stray->detach();
    }
}

bool SerialDev::open()
{
    readThread = new ReadThread(this);
    // Normally close deletes the thread; one that did not stop in time is
    // deleted by this once it ends.
    connect(readThread, &QThread::finished, readThread, &QObject::deleteLater);
    readThread->start();
    setOpen(true);
    Q_EMIT opened();
    return true;
}

void SerialDev::close()
{
    stopReadThread();
    if (isOpen()) {
        setOpen(false);
        Q_EMIT closed();
    }
}

void SerialDev::stopReadThread()
{
    if (!readThread)
        return;
    if (readThread->isRunning()) {
        readThread->requestStop();
        if (!readThread->wait(StopWaitMs)) {
            qDebug("Failed to stop the ThreadTask.");
            strayThreads.removeAll(nullptr);
            strayThreads.append(readThread);
            readThread = nullptr;
            return;
        }
    }
    delete readThread;
    readThread = nullptr;
}

bool SerialDev::isOpen()
{
    return deviceOpen;
}

void SerialDev::setOpen(bool open)
{
    if (deviceOpen != open)
        deviceOpen = open;
}
