#pragma once

#include <isserialdevice.h>

#include <QByteArray>
#include <QList>
#include <QObject>

// A bridge device driven by the test: it records what the plug-in writes and
// emits what the test feeds, with the bridge's signal signatures.
class FakeSerialDevice : public QObject, public ISerialDevice
{
    Q_OBJECT
    Q_INTERFACES(ISerialDevice)

public:
    bool open() override
    {
        if (!openResult || deviceOpen)
            return false;
        deviceOpen = true;
        Q_EMIT opened();
        return true;
    }
    void close() override
    {
        ++closeCalls;
        if (!deviceOpen)
            return;
        deviceOpen = false;
        Q_EMIT closed();
    }
    int write(const QByteArray &data) override
    {
        written << data;
        return deviceOpen ? 0 : 3;
    }
    QObject *object() override { return this; }

    // The bridge closing on its own, as an unplug does: closed(), then removed().
    void unplug()
    {
        close();
        Q_EMIT removed();
    }

    bool openResult = true;
    bool deviceOpen = false;
    int closeCalls = 0;
    QList<QByteArray> written;

Q_SIGNALS:
    void opened();
    void closed();
    void removed();
    void read(QByteArray data);
};
