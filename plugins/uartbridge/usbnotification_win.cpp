// Windows part of the notifier: the hidden window registers for arrival and
// removal of HID device interfaces and receives WM_DEVICECHANGE.
#include "usbnotification.h"

#include <windows.h>
#include <dbt.h>

#include <cstddef>
#include <cstring>
#include <cwchar>

namespace {

// {4D1E55B2-F16F-11CF-88CB-001111000030}, the HID device interface class.
const GUID HidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF,
                                {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// The device path of an interface broadcast, read no further than the size
// the header gives.
QString broadcastPath(const DEV_BROADCAST_HDR *header)
{
    const auto *broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W *>(header);
    const std::size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    if (header->dbch_size <= nameOffset)
        return QString();
    const std::size_t maxChars = (header->dbch_size - nameOffset) / sizeof(wchar_t);
    return QString::fromWCharArray(broadcast->dbcc_name,
                                   int(wcsnlen(broadcast->dbcc_name, maxChars)));
}

} // namespace

void USBNotification::registerNotification()
{
    DEV_BROADCAST_DEVICEINTERFACE_W filter;
    std::memset(&filter, 0, sizeof filter);
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = HidInterfaceClass;
    // Asking for the window handle creates the native window.
    notifyHandle = RegisterDeviceNotificationW(reinterpret_cast<HANDLE>(winId()), &filter,
                                               DEVICE_NOTIFY_WINDOW_HANDLE);
}

void USBNotification::unregisterNotification()
{
    if (notifyHandle)
        UnregisterDeviceNotification(notifyHandle);
    notifyHandle = nullptr;
}

bool USBNotification::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(eventType)
    Q_UNUSED(result)
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->message != WM_DEVICECHANGE)
        return false;
    int event;
    if (msg->wParam == DBT_DEVICEARRIVAL)
        event = DeviceArrival;
    else if (msg->wParam == DBT_DEVICEREMOVECOMPLETE)
        event = DeviceRemoveComplete;
    else
        return false;
    const auto *header = reinterpret_cast<const DEV_BROADCAST_HDR *>(msg->lParam);
    if (!header)
        return false;
    const bool deviceInterface = header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE;
    return handleDeviceChange(event, deviceInterface,
                              deviceInterface ? broadcastPath(header) : QString());
}
