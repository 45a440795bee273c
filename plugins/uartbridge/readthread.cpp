/*
 * Posting and detach() take the same mutex, so once detach() has returned, the loop cannot post to
 * the old target again.
 */
#include "readthread.h"

#include "serialdev.h"
#include "threadname.h"

#include <QMetaObject>

ReadThread::ReadThread(SerialDev *readTarget)
    : target(readTarget)
{
    setObjectName(QStringLiteral("ReadThread")); // names the OS thread too
}

void ReadThread::detach()
{
    QMutexLocker locker(&targetMutex);
    target = nullptr;
}

void ReadThread::run()
{
    nameCurrentThread(objectName());
    do {
        {
            QMutexLocker locker(&targetMutex);
            if (target)
                QMetaObject::invokeMethod(target, "readData", Qt::AutoConnection);
        }
        // Sleeps outside the lock so that detach() need not wait; a stop request is noticed only
        // after this sleep.
        msleep(100);
    } while (!stopRequested);
}
