#include "notifierdelivery.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace {

// The event numbers of the notifier's decision step.
constexpr int DeviceArrival = 1;
constexpr int DeviceRemoveComplete = 2;

} // namespace

void deliverToNotifier(void *, std::int32_t arrived, const char *path)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const int event = arrived ? DeviceArrival : DeviceRemoveComplete;
    const QString devicePath = QString::fromUtf8(path);
    const bool sameThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!sameThread) {
        // Widgets may only be looked at on their own thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [event, devicePath] {
            deliverToNotifier(nullptr, event == DeviceArrival, devicePath.toUtf8().constData());
        }, Qt::QueuedConnection);
        return;
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("USBNotification"))
            QMetaObject::invokeMethod(widget, "handleDeviceChange", Qt::DirectConnection,
                                      Q_ARG(int, event), Q_ARG(bool, true),
                                      Q_ARG(QString, devicePath));
    }
}
