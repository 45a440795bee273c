#include "notifierdelivery.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

void deliverToNotifier(void *, std::int32_t arrived, const char *path)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QString devicePath = QString::fromUtf8(path);
    const bool sameThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!sameThread) {
        // Widgets may only be looked at on their own thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [arrived, devicePath] {
            deliverToNotifier(nullptr, arrived, devicePath.toUtf8().constData());
        }, Qt::QueuedConnection);
        return;
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("USBNotification"))
            sendDeviceChange(widget, arrived != 0, devicePath);
    }
}
