#include "bridgefixture.h"

#include <simlib.h>

#include <isserialdevice.h>
#include <iuartbridge.h>

#include <QApplication>
#include <QWidget>
#include <QtTest>

namespace {
constexpr int Arrival = 1;
constexpr int RemoveComplete = 2;
const QByteArray PathA = "/dev/hidraw0";
const QByteArray PathB = "/dev/hidraw1";
}

// USB arrival and removal: the notifier's decision step, fed as the
// operating system would, and its effect on the bridge.
class TestUsbNotification : public BridgeTestCase
{
    Q_OBJECT

private:
    int idA = -1;
    int idB = -1;

    void plugTwo(const QByteArray &pathA = PathA)
    {
        idA = sim.plug("A1", pathA.constData());
        idB = sim.plug("B2", PathB.constData());
        uartBridge()->init(SimLib::stagedPath());
    }

    static int notifierCount()
    {
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += widget->inherits("USBNotification") ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    // The decision tests hand each change to the notifier themselves.
    void init()
    {
        sim.reset(0);
        sim.setHotplugListener(nullptr, nullptr);
    }

    void decision_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QByteArray>("listedPath"); // path of bridge A
        QTest::addColumn<QString>("unplug");        // "A", "B" or none, before the notification
        QTest::addColumn<bool>("plugThird");
        QTest::addColumn<int>("event");
        QTest::addColumn<bool>("deviceInterface");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("refreshes");

        const QString a = QString::fromLatin1(PathA);
        const QString b = QString::fromLatin1(PathB);
        const QByteArray windowsPath =
            "\\\\?\\hid#vid_10c4&pid_ea80#7&2a8c0f3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
        const QStringList closedRemoved{"closed", "removed", "usbRefreshed(1)"};

        QTest::newRow("open bridge unplugged")
            << true << PathA << "A" << false << RemoveComplete << true << a << true
            << closedRemoved << 1;
        QTest::newRow("path in another letter case")
            << true << windowsPath << "A" << false << RemoveComplete << true
            << QString::fromLatin1(windowsPath).toUpper() << true << closedRemoved << 1;
        // The listed path is the whole buffer, and no byte past it.
        QTest::newRow("path filling its buffer")
            << true << QByteArray(600, 'p') << "A" << false << RemoveComplete << true
            << QString(512, 'P') << true << closedRemoved << 1;
        QTest::newRow("other bridge unplugged while open")
            << true << PathA << "B" << false << RemoveComplete << true << b << true
            << QStringList() << 0;
        QTest::newRow("removal while closed")
            << false << PathA << "A" << false << RemoveComplete << true << a << true
            << QStringList{"usbRefreshed(1)"} << 1;
        QTest::newRow("arrival while open")
            << true << PathA << "" << true << Arrival << true << "/dev/hidraw2" << true
            << QStringList{"arrival"} << 0;
        QTest::newRow("arrival while closed")
            << false << PathA << "" << true << Arrival << true << "/dev/hidraw2" << true
            << QStringList{"arrival", "usbRefreshed(3)"} << 1;
        QTest::newRow("removal of another device type")
            << false << PathA << "A" << false << RemoveComplete << false << QString() << true
            << QStringList() << 0;
        QTest::newRow("arrival of another device type")
            << false << PathA << "" << true << Arrival << false << QString() << true
            << QStringList{"usbRefreshed(3)"} << 1;
        QTest::newRow("other event")
            << true << PathA << "A" << false << 0x8007 << true << a << false << QStringList()
            << 0;
    }

    void decision()
    {
        QFETCH(bool, open);
        QFETCH(QByteArray, listedPath);
        QFETCH(QString, unplug);
        QFETCH(bool, plugThird);
        QFETCH(int, event);
        QFETCH(bool, deviceInterface);
        QFETCH(QString, path);
        QFETCH(bool, handled);
        QFETCH(QStringList, events);
        QFETCH(int, refreshes);

        plugTwo(listedPath);
        QCOMPARE(uartBridge()->deviceCount(), 2);
        if (open)
            QVERIFY(serialDevice()->open());
        if (unplug == QLatin1String("A"))
            sim.unplug(idA);
        else if (unplug == QLatin1String("B"))
            sim.unplug(idB);
        if (plugThird)
            sim.plug("C3", "/dev/hidraw2");

        const int countCallsBefore = sim.callCount("HidUart_GetNumDevices");
        SignalLog log(bridgeObject());
        QCOMPARE(SimLib::deliverDeviceChange(event, deviceInterface, path), handled);
        QCOMPARE(log.events, events);
        QCOMPARE(sim.callCount("HidUart_GetNumDevices") - countCallsBefore, refreshes);
    }

    // Disconnect and Connect again: the reopened bridge is current again, so
    // its removal is still detected.
    void reopenedBridgeIsCurrent()
    {
        plugTwo();
        QVERIFY(serialDevice()->open());
        serialDevice()->close();
        QVERIFY(serialDevice()->open());
        sim.unplug(idA);
        SignalLog log(bridgeObject());
        QVERIFY(SimLib::deliverDeviceChange(RemoveComplete, true, QString::fromLatin1(PathA)));
        QCOMPARE(log.events, (QStringList{"closed", "removed", "usbRefreshed(1)"}));
    }

    // The simulator's plug and unplug reach the notifier like the system's
    // notifications do.
    void simulatorHotplug()
    {
        sim.reset(0); // with the default listener
        plugTwo();
        QVERIFY(serialDevice()->open());
        SignalLog log(bridgeObject());
        sim.unplug(idA);
        QCOMPARE(log.events, (QStringList{"closed", "removed", "usbRefreshed(1)"}));
        log.events.clear();
        sim.plug("A1", PathA.constData());
        QCOMPARE(log.events, (QStringList{"arrival", "usbRefreshed(2)"}));
        QCOMPARE(uartBridge()->deviceCount(), 2);
    }

    // init replaces the notifier; it stays hidden.
    void oneHiddenNotifier()
    {
        plugTwo();
        uartBridge()->init(SimLib::stagedPath());
        QCOMPARE(notifierCount(), 1);
        QVERIFY(!qobject_cast<QWidget *>(SimLib::notifier())->isVisible());
    }
};

QTEST_MAIN(TestUsbNotification)
#include "tst_usbnotification.moc"
