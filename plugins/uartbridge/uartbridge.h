#pragma once

#include "serialdev.h"

#include <isserialdevice.h>
#include <iuartbridge.h>

#include <QString>

// Root object of the bridge plug-in: drives the USB HID-to-UART bridge through
// the run-time-loaded vendor library.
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

Q_SIGNALS:
    void usbRefreshed(int usbcnt);
    void removed();
    void arrival();

public Q_SLOTS:
    void slotUsbRemoved();
    void slotUsbArrival();

private:
    QString libraryPath;
};
