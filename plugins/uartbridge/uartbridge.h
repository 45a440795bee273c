#pragma once

#include "entrypoints.h"
#include "serialdev.h"

#include <isserialdevice.h>
#include <iuartbridge.h>

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QMutex>
#include <QString>

struct DeviceInfo;
class USBNotification;

// Root object of the bridge plug-in: drives the USB HID-to-UART bridge through
// the run-time-loaded vendor library, keeps the list of plugged bridges and
// owns the arrival/removal notifier.
class UartBridge : public SerialDev, public ISerialDevice, public IUartBridge
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.quarvel.UartBridgeInf")
    Q_INTERFACES(ISerialDevice IUartBridge)

public:
    explicit UartBridge(QObject *parent = nullptr);
    ~UartBridge() override;

    // ISerialDevice
    bool open() override;
    void close() override;
    int write(const QByteArray &data) override;
    QObject *object() override { return this; }

    // IUartBridge
    void init(const QString &libraryPath) override;
    bool refreshDevices() override;
    int deviceCount() override;

    Q_INVOKABLE void readData() override;
    virtual bool connectSignal(const char *signal, const QObject *receiver, const char *method,
                               bool connect);

    // Path of the device whose removal closes the connection; empty when
    // there is none.
    QString currentDevicePath() const;

    // Vendor entry points the loaded library lacks (all of them when none is
    // loaded), for diagnostics.
    Q_INVOKABLE QStringList unresolvedEntryPoints() const;

Q_SIGNALS:
    void usbRefreshed(int usbcnt);
    void removed();
    void arrival();

public Q_SLOTS:
    void slotUsbRemoved();
    void slotUsbArrival();

private:
    bool loadLibrary();
    void clearDevices();

    QLibrary library;
    HidUart::Handle device = nullptr;
    QString libraryPath;
    QList<DeviceInfo *> devices;
    DeviceInfo *currentDevice = nullptr;
    QMutex mutex;
    QByteArray received;
    USBNotification *notifier = nullptr;
    qint32 baudRate = 9600;
    quint8 dataBits = 3;
    quint8 parity = 0;
    quint8 stopBits = 0;
    quint8 flowControl = 0;
    EntryPoints entryPoints;
};
