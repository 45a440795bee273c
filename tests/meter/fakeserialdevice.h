#pragma once

#include <isserialdevice.h>

#include <QByteArray>
#include <QList>
#include <QObject>

// A bridge device driven by the test: it records what the plug-in writes
// (failed writes too) and emits what the test feeds, with the bridge's signal
// signatures. The next failWrites writes fail with writeFailure.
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
        if (!deviceOpen)
            return 3;
        if (failWrites > 0) {
            --failWrites;
            return writeFailure;
        }
        return 0;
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
    int failWrites = 0;
    int writeFailure = 0x13; // the vendor's write time-out
    QList<QByteArray> written;

Q_SIGNALS:
    void opened();
    void closed();
    void removed();
    void read(QByteArray data);
};
