// Where no system message reaches the notifier from outside, the change goes
// straight to its decision step, as the system's notifier part would hand it.
#include "notifierdelivery.h"

#include <QString>
#include <QWidget>

namespace {

// The event numbers of the notifier's decision step.
constexpr int DeviceArrival = 1;
constexpr int DeviceRemoveComplete = 2;

} // namespace

void sendDeviceChange(QWidget *notifier, bool arrived, const QString &path)
{
    QMetaObject::invokeMethod(notifier, "handleDeviceChange", Qt::DirectConnection,
                              Q_ARG(int, arrived ? DeviceArrival : DeviceRemoveComplete),
                              Q_ARG(bool, true), Q_ARG(QString, path));
}
