#include "bridgefixture.h"

#include <simlib.h>

#include <isserialdevice.h>
#include <iuartbridge.h>

#include <QtTest>

// The bridge in a process without a widget application: it has no notifier
// window, but lists, opens and reads all the same.
class TestGuilessBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void worksWithoutNotifier()
    {
        SimLib sim;
        QVERIFY(sim.isLoaded());
        sim.reset(0);
        const int id = sim.plug("A1", "/dev/hidraw0");
        uartBridge()->init(SimLib::stagedPath());
        QCOMPARE(uartBridge()->deviceCount(), 1);
        SignalLog log(bridgeObject());
        sim.feed(id, "abc");
        QVERIFY(serialDevice()->open());
        QTRY_COMPARE(log.bytes(), QByteArray("abc"));
        serialDevice()->close();
        // The bytes may come in more than one read, as the line delivers them.
        QCOMPARE(log.events.first(), QStringLiteral("opened"));
        QCOMPARE(log.events.last(), QStringLiteral("closed"));
    }
};

QTEST_GUILESS_MAIN(TestGuilessBridge)
#include "tst_guilessbridge.moc"
