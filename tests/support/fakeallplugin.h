#pragma once

#include "fakemeterbase.h"

#include <isserialdevice.h>
#include <iuartbridge.h>

// One library that offers all four interfaces.
class FakeAllPlugin : public FakeMeterBase, public ISerialDevice, public IUartBridge
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "meterview.test.FakeAll")
    Q_INTERFACES(ISerialDevice IUartBridge)

public:
    FakeAllPlugin();

    bool open() override { return false; }
    void close() override { FakeMeterBase::close(); }
    int write(const QByteArray &) override { return 3; }
    QObject *object() override { return this; }

    void init(const QString &) override {}
    bool refreshDevices() override { return true; }
    int deviceCount() override { return 0; }

Q_SIGNALS:
    void usbRefreshed(int usbcnt);
};
