// Linux part of the notifier: a udev monitor of the hidraw subsystem, read
// through a socket notifier. The device node is the path a Linux vendor
// library reports, so removals match the listed device paths.
#include "usbnotification.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

namespace {

// What notifyHandle points to on Linux; both references are held until unregisterNotification()
// drops them.
struct UdevWatch
{
    udev *context;
    udev_monitor *monitor;
};

} // namespace

void USBNotification::registerNotification()
{
    udev *context = udev_new();
    if (!context)
        return;
    // The "udev" source reports a device after the udev daemon has processed its rules, rather
    // than straight from the kernel.
    udev_monitor *monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(monitor) < 0) {
        // The monitor is null if its creation was the step that failed. notifyHandle stays null on
        // this path, so unregisterNotification() has nothing to release.
        if (monitor)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return;
    }
    notifyHandle = new UdevWatch{context, monitor};

    auto *socket = new QSocketNotifier(udev_monitor_get_fd(monitor), QSocketNotifier::Read, this);
    connect(socket, &QSocketNotifier::activated, this, [this, monitor] {
        udev_device *device = udev_monitor_receive_device(monitor);
        if (!device)
            return;
        const char *action = udev_device_get_action(device);
        const char *node = udev_device_get_devnode(device);
        // A device without a node gives an empty path, which cannot equal the open device's path,
        // as that is checked to be non-empty.
        const QString path = QString::fromLocal8Bit(node ? node : "");
        // Other actions, such as "change", are ignored. The subsystem filter lets only hidraw
        // devices through, so deviceInterface is passed as true.
        if (action && std::strcmp(action, "add") == 0)
            handleDeviceChange(DeviceArrival, true, path);
        else if (action && std::strcmp(action, "remove") == 0)
            handleDeviceChange(DeviceRemoveComplete, true, path);
        // Comes last because action and node point into the device's own memory.
        udev_device_unref(device);
    });
}

void USBNotification::unregisterNotification()
{
    auto *watch = static_cast<UdevWatch *>(notifyHandle);
    notifyHandle = nullptr;
    if (!watch)
        return;
    udev_monitor_unref(watch->monitor);
    udev_unref(watch->context);
    delete watch;
}

bool USBNotification::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // Notifications arrive through the socket here, so window messages just go on to QWidget.
    return QWidget::nativeEvent(eventType, message, result);
}
