#pragma once

#include <simlib.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>

class ISerialDevice;
class IUartBridge;

// The bridge plug-in's root object, loaded from the staged plug-in folder
// (created anew after a test deleted it).
QObject *bridgeObject();
ISerialDevice *serialDevice();
IUartBridge *uartBridge();

// A test class of the bridge plug-in over the simulated vendor library: the
// library and the plug-in must load before the first test, and after each
// test the device is closed and the simulator holds no bridge. After the
// last test no read thread is left, down to its operating-system thread.
class BridgeTestCase : public QObject
{
    Q_OBJECT

protected:
    SimLib sim;

// A test class that needs more at its start or end calls these from its own.
protected Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
};

// Records the bridge's signals in the order they come, e.g. "closed",
// "removed", "usbRefreshed(1)", "read(96)".
class SignalLog : public QObject
{
    Q_OBJECT

public:
    explicit SignalLog(QObject *bridge);

    QStringList events;
    QList<QByteArray> chunks;
    QByteArray bytes() const;

private Q_SLOTS:
    void onOpened() { events << QStringLiteral("opened"); }
    void onClosed() { events << QStringLiteral("closed"); }
    void onRemoved() { events << QStringLiteral("removed"); }
    void onArrival() { events << QStringLiteral("arrival"); }
    void onUsbRefreshed(int count) { events << QStringLiteral("usbRefreshed(%1)").arg(count); }
    void onRead(const QByteArray &data);
};
