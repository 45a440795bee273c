/*
 * Registers for device changes for as long as the object lives and turns each one into a signal
 * followed by a refresh of the bridge's list.
 */
#include "usbnotification.h"

#include "uartbridge.h"

USBNotification::USBNotification(UartBridge *owner)
    : bridge(owner)
{
    registerNotification();
}

USBNotification::~USBNotification()
{
    unregisterNotification();
}

bool USBNotification::handleDeviceChange(int event, bool deviceInterface, const QString &path)
{
    switch (event) {
    case DeviceArrival:
        if (deviceInterface)
            Q_EMIT arrival();
        bridge->refreshDevices();
        return true;
    case DeviceRemoveComplete: {
        if (!deviceInterface)
            return true;
        const QString current = bridge->currentDevicePath();
        if (bridge->isOpen() && !current.isEmpty() && path.toUpper() == current.toUpper())
            Q_EMIT removed();
        // Follows the signal because refreshDevices() does nothing while the bridge is open; a
        // directly connected slot closes it first.
        bridge->refreshDevices();
        return true;
    }
    default:
        return false;
    }
}
