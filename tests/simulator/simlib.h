#pragma once

#include <simcontrol.h>

#include <QByteArray>
#include <QLibrary>
#include <QString>

class QObject;

// Test access to the simulated vendor library: loads the library file (the
// same file the bridge is given, so both see one simulator) and resolves its
// control API (see simcontrol.h for each function).
class SimLib
{
public:
    // The staged library and the build that lacks HidUart_GetPartNumber_T.
    static QString stagedPath();
    static QString noPartNumberPath();

    explicit SimLib(const QString &path = stagedPath());
    bool isLoaded() const { return loaded; }

    decltype(&SimCtl_Reset) reset = nullptr;
    decltype(&SimCtl_Plug) plug = nullptr;
    decltype(&SimCtl_Unplug) unplug = nullptr;
    decltype(&SimCtl_SetStrings) setStrings = nullptr;
    decltype(&SimCtl_AttachDefaultSource) attachDefaultSource = nullptr;
    decltype(&SimCtl_DetachSource) detachSource = nullptr;
    decltype(&SimCtl_StoreReading) storeReading = nullptr;
    decltype(&SimCtl_StoredReadings) storedReadings = nullptr;
    decltype(&SimCtl_Replug) replug = nullptr;
    decltype(&SimCtl_Feed) feedBytes = nullptr;
    decltype(&SimCtl_SetHotplugListener) setHotplugListener = nullptr;
    decltype(&SimCtl_FailCall) failCall = nullptr;
    decltype(&SimCtl_FailTransfer) failTransfer = nullptr;
    decltype(&SimCtl_FailWriteOf) failWriteOf = nullptr;
    decltype(&SimCtl_ClearFailures) clearFailures = nullptr;
    decltype(&SimCtl_SetTimeScale) setTimeScale = nullptr;
    decltype(&SimCtl_UseManualClock) useManualClock = nullptr;
    decltype(&SimCtl_AdvanceClock) advanceClock = nullptr;
    decltype(&SimCtl_Now) now = nullptr;
    decltype(&SimCtl_SetLineRate) setLineRate = nullptr;
    decltype(&SimCtl_BridgeCount) bridgeCount = nullptr;
    decltype(&SimCtl_IsOpen) isOpen = nullptr;
    decltype(&SimCtl_CallCount) callCount = nullptr;
    decltype(&SimCtl_PendingBytes) pendingBytes = nullptr;
    decltype(&SimCtl_TakeWritten) takeWritten = nullptr;
    decltype(&SimCtl_SetReceiveBuffer) setReceiveBuffer = nullptr;
    decltype(&SimCtl_DroppedBytes) droppedBytes = nullptr;
    decltype(&SimCtl_SentReadings) sentReadings = nullptr;
    decltype(&SimCtl_UartConfig) uartConfig = nullptr;
    decltype(&SimCtl_StartControlSocket) startControlSocket = nullptr;
    decltype(&SimCtl_StopControlSocket) stopControlSocket = nullptr;

    bool feed(int id, const QByteArray &bytes);
    QByteArray written(int id);

    // The bridge's hidden notifier window, or null.
    static QObject *notifier();
    // Hands one device change to the notifier's decision step (event 1
    // arrival, 2 removal complete); returns whether it was handled.
    static bool deliverDeviceChange(int event, bool deviceInterface, const QString &path);

private:
    QLibrary library;
    bool loaded = false;
};
