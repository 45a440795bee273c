#include "simlib.h"

#include <QApplication>
#include <QWidget>

QString SimLib::stagedPath()
{
    return QStringLiteral(MV_SIM_LIBRARY);
}

QString SimLib::noPartNumberPath()
{
    return QStringLiteral(MV_SIM_NOPART_LIBRARY);
}

SimLib::SimLib(const QString &path)
    : library(path)
{
    loaded = library.load();
    if (!loaded)
        return;
#define SIM_RESOLVE(member, name) member = reinterpret_cast<decltype(member)>(library.resolve(#name))
    SIM_RESOLVE(reset, SimCtl_Reset);
    SIM_RESOLVE(plug, SimCtl_Plug);
    SIM_RESOLVE(unplug, SimCtl_Unplug);
    SIM_RESOLVE(setStrings, SimCtl_SetStrings);
    SIM_RESOLVE(attachDefaultSource, SimCtl_AttachDefaultSource);
    SIM_RESOLVE(detachSource, SimCtl_DetachSource);
    SIM_RESOLVE(storeReading, SimCtl_StoreReading);
    SIM_RESOLVE(storedReadings, SimCtl_StoredReadings);
    SIM_RESOLVE(replug, SimCtl_Replug);
    SIM_RESOLVE(feedBytes, SimCtl_Feed);
    SIM_RESOLVE(setHotplugListener, SimCtl_SetHotplugListener);
    SIM_RESOLVE(failCall, SimCtl_FailCall);
    SIM_RESOLVE(failTransfer, SimCtl_FailTransfer);
    SIM_RESOLVE(failWriteOf, SimCtl_FailWriteOf);
    SIM_RESOLVE(clearFailures, SimCtl_ClearFailures);
    SIM_RESOLVE(setTimeScale, SimCtl_SetTimeScale);
    SIM_RESOLVE(useManualClock, SimCtl_UseManualClock);
    SIM_RESOLVE(advanceClock, SimCtl_AdvanceClock);
    SIM_RESOLVE(now, SimCtl_Now);
    SIM_RESOLVE(setLineRate, SimCtl_SetLineRate);
    SIM_RESOLVE(bridgeCount, SimCtl_BridgeCount);
    SIM_RESOLVE(isOpen, SimCtl_IsOpen);
    SIM_RESOLVE(callCount, SimCtl_CallCount);
    SIM_RESOLVE(pendingBytes, SimCtl_PendingBytes);
    SIM_RESOLVE(takeWritten, SimCtl_TakeWritten);
    SIM_RESOLVE(setReceiveBuffer, SimCtl_SetReceiveBuffer);
    SIM_RESOLVE(droppedBytes, SimCtl_DroppedBytes);
    SIM_RESOLVE(sentReadings, SimCtl_SentReadings);
    SIM_RESOLVE(uartConfig, SimCtl_UartConfig);
    SIM_RESOLVE(startControlSocket, SimCtl_StartControlSocket);
    SIM_RESOLVE(stopControlSocket, SimCtl_StopControlSocket);
#undef SIM_RESOLVE
    loaded = reset && uartConfig && storeReading && storedReadings && replug && failTransfer
        && startControlSocket && stopControlSocket && failWriteOf && setReceiveBuffer && droppedBytes
        && sentReadings;
}

bool SimLib::feed(int id, const QByteArray &bytes)
{
    return feedBytes(id, reinterpret_cast<const uint8_t *>(bytes.constData()),
                     uint32_t(bytes.size()))
        == 0;
}

QByteArray SimLib::written(int id)
{
    QByteArray all;
    uint8_t chunk[4096];
    int n;
    while ((n = takeWritten(id, chunk, sizeof chunk)) > 0)
        all.append(reinterpret_cast<const char *>(chunk), n);
    return all;
}

QObject *SimLib::notifier()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("USBNotification"))
            return widget;
    }
    return nullptr;
}

bool SimLib::deliverDeviceChange(int event, bool deviceInterface, const QString &path)
{
    QObject *target = notifier();
    bool handled = false;
    if (target)
        QMetaObject::invokeMethod(target, "handleDeviceChange", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, handled), Q_ARG(int, event),
                                  Q_ARG(bool, deviceInterface), Q_ARG(QString, path));
    return handled;
}
