#pragma once

#include <QWidget>

class UartBridge;

// Hidden top-level window that learns of HID devices coming and going. The
// operating-system part (one source per platform) turns each notification
// into a call of handleDeviceChange, which decides what it means for the
// bridge.
class USBNotification : public QWidget
{
    Q_OBJECT

public:
    // The kinds of change handleDeviceChange acts on.
    enum DeviceEvent { DeviceArrival = 1, DeviceRemoveComplete = 2 };

    explicit USBNotification(UartBridge *bridge);
    ~USBNotification() override;

    // The decision step: an arrival of a device interface emits arrival();
    // a removal of a device interface whose path equals the open device's
    // path, letter case aside, emits removed(); both then refresh the
    // bridge's device list (a removal of another device type does nothing).
    // Returns whether the change was handled; unknown events are not.
    Q_INVOKABLE bool handleDeviceChange(int event, bool deviceInterface, const QString &path);

Q_SIGNALS:
    void removed();
    void arrival();

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    // The operating-system part.
    void registerNotification();
    void unregisterNotification();

    void *notifyHandle = nullptr;
    UartBridge *bridge;
};
