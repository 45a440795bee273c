#include "bridgefixture.h"

#include <readthreadstall.h>

#include <isserialdevice.h>
#include <iuartbridge.h>

#include <buildfiles.h>

#include <QPluginLoader>
#include <QtTest>

QObject *bridgeObject()
{
    QPluginLoader loader(QStringLiteral(MV_PLUGIN_DIR "/") + pluginFileName("UartBridge"));
    return loader.instance();
}

ISerialDevice *serialDevice()
{
    return qobject_cast<ISerialDevice *>(bridgeObject());
}

IUartBridge *uartBridge()
{
    return qobject_cast<IUartBridge *>(bridgeObject());
}

SignalLog::SignalLog(QObject *bridge)
{
    connect(bridge, SIGNAL(opened()), this, SLOT(onOpened()));
    connect(bridge, SIGNAL(closed()), this, SLOT(onClosed()));
    connect(bridge, SIGNAL(removed()), this, SLOT(onRemoved()));
    connect(bridge, SIGNAL(arrival()), this, SLOT(onArrival()));
    connect(bridge, SIGNAL(usbRefreshed(int)), this, SLOT(onUsbRefreshed(int)));
    connect(bridge, SIGNAL(read(QByteArray)), this, SLOT(onRead(QByteArray)));
}

void BridgeTestCase::initTestCase()
{
    QVERIFY(sim.isLoaded());
    QVERIFY(bridgeObject());
}

void BridgeTestCase::cleanup()
{
    serialDevice()->close();
    sim.reset(0);
    // A stopped read thread may still be ending after wait() returned; the
    // next test finds none (a stall would take an ending one for the new).
    QTRY_COMPARE(readThreadCount(), 0);
}

void BridgeTestCase::cleanupTestCase()
{
    // A finished read thread's last step, after wait() has returned, frees
    // Qt's record of it; a process that ends before then shows that record
    // as leaked.
    QTRY_COMPARE(readThreadCount(), 0);
}

QByteArray SignalLog::bytes() const
{
    QByteArray all;
    for (const QByteArray &chunk : chunks)
        all += chunk;
    return all;
}

void SignalLog::onRead(const QByteArray &data)
{
    events << QStringLiteral("read(%1)").arg(data.size());
    chunks << data;
}
