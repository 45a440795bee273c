// Windows: the change reaches the notifier window as the system sends it, a
// WM_DEVICECHANGE with a device-interface broadcast of the HID class. The
// message carries a pointer, so Windows only lets it be sent, not posted.
#include "notifierdelivery.h"

#include <QString>
#include <QWidget>

#include <windows.h>
#include <dbt.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// {4D1E55B2-F16F-11CF-88CB-001111000030}, the HID device interface class.
const GUID HidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF,
                                {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

} // namespace

void sendDeviceChange(QWidget *notifier, bool arrived, const QString &path)
{
    // The broadcast ends in the zero-terminated name; its size covers it.
    const std::size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    const std::size_t nameBytes = (std::size_t(path.size()) + 1) * sizeof(wchar_t);
    std::vector<char> buffer(nameOffset + nameBytes, 0);
    auto *broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W *>(buffer.data());
    broadcast->dbcc_size = DWORD(buffer.size());
    broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    broadcast->dbcc_classguid = HidInterfaceClass;
    std::memcpy(broadcast->dbcc_name, path.utf16(), std::size_t(path.size()) * sizeof(wchar_t));

    SendMessageW(reinterpret_cast<HWND>(notifier->winId()), WM_DEVICECHANGE,
                 arrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                 reinterpret_cast<LPARAM>(broadcast));
}
