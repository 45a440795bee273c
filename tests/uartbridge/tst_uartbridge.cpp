#include "bridgefixture.h"

#include <readthreadstall.h>
#include <simlib.h>

#include <isserialdevice.h>
#include <iuartbridge.h>

#include <QPointer>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <functional>

using Setup = std::function<void(SimLib &)>;
Q_DECLARE_METATYPE(Setup)

namespace {

// Counts the queued calls that reach an object, such as the read thread's
// readData() posts.
class QueuedCallCounter : public QObject
{
public:
    explicit QueuedCallCounter(QObject *target) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::MetaCall ? 1 : 0;
        return false;
    }
};

// Keeps the texts of the messages logged while it lives, and passes them on.
class MessageRecorder
{
public:
    MessageRecorder() { previous = qInstallMessageHandler(&MessageRecorder::record); current = this; }
    ~MessageRecorder()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QStringList texts;

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        current->texts << text;
        current->previous(type, context, text);
    }
    static inline MessageRecorder *current = nullptr;
    QtMessageHandler previous = nullptr;
};

} // namespace

// The bridge plug-in's device list, vendor binding and device I/O, through
// QPluginLoader over the simulated vendor library.
class TestUartBridge : public BridgeTestCase
{
    Q_OBJECT

private:
    static QByteArray randomBytes(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }

private Q_SLOTS:
    void init()
    {
        sim.reset(0);
        sim.setHotplugListener(nullptr, nullptr);
        uartBridge()->init(SimLib::stagedPath());
    }

    void refreshDevices_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("events");

        const QStringList none;
        QTest::newRow("no bridge") << Setup([](SimLib &) {}) << true << 0
                                   << QStringList{"usbRefreshed(0)"};
        QTest::newRow("two bridges") << Setup([](SimLib &s) {
            s.plug("A1", "/dev/hidraw0");
            s.plug("B2", "/dev/hidraw1");
        }) << true << 2 << QStringList{"usbRefreshed(2)"};
        QTest::newRow("empty serial not listed") << Setup([](SimLib &s) {
            s.plug("", "/dev/hidraw0");
            s.plug("B2", "/dev/hidraw1");
        }) << true << 1 << QStringList{"usbRefreshed(1)"};
        QTest::newRow("empty path not listed")
            << Setup([](SimLib &s) { s.plug("A1", ""); }) << true << 0
            << QStringList{"usbRefreshed(0)"};
        QTest::newRow("serial filling its buffer") << Setup([](SimLib &s) {
            s.plug(QByteArray(300, 'S').constData(), "/dev/hidraw0");
        }) << true << 1 << QStringList{"usbRefreshed(1)"};
        QTest::newRow("count fails: list emptied, no signal") << Setup([](SimLib &s) {
            s.plug("A1", "/dev/hidraw0");
            uartBridge()->refreshDevices();
            s.failCall("HidUart_GetNumDevices", SIM_UNKNOWN_ERROR, 0, 1);
        }) << false << 0 << none;
        // Device 1's queries fail: it must not be listed with device 0's strings.
        QTest::newRow("failed string queries") << Setup([](SimLib &s) {
            s.plug("A1", "/dev/hidraw0");
            s.plug("B2", "/dev/hidraw1");
            s.failCall("HidUart_GetString", SIM_UNKNOWN_ERROR, 2, 2);
        }) << true << 1 << QStringList{"usbRefreshed(1)"};
        QTest::newRow("refused while open") << Setup([](SimLib &s) {
            s.plug("A1", "/dev/hidraw0");
            uartBridge()->refreshDevices();
            serialDevice()->open();
            s.plug("B2", "/dev/hidraw1");
        }) << false << 1 << none;
    }

    void refreshDevices()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, result);
        QFETCH(int, count);
        QFETCH(QStringList, events);

        setup(sim);
        SignalLog log(bridgeObject());
        QCOMPARE(uartBridge()->refreshDevices(), result);
        QCOMPARE(uartBridge()->deviceCount(), count);
        QCOMPARE(log.events, events);
    }

    // open() takes the first listed entry, under its own device number.
    void openTakesFirstListed_data()
    {
        QTest::addColumn<QByteArray>("firstSerial");
        QTest::addColumn<int>("opened");
        QTest::newRow("device 0") << QByteArray("A1") << 0;
        QTest::newRow("device 0 unlisted") << QByteArray("") << 1;
    }

    void openTakesFirstListed()
    {
        QFETCH(QByteArray, firstSerial);
        QFETCH(int, opened);
        const int ids[] = {sim.plug(firstSerial.constData(), "/dev/hidraw0"),
                           sim.plug("B2", "/dev/hidraw1")};
        QVERIFY(uartBridge()->refreshDevices());
        QVERIFY(serialDevice()->open());
        QCOMPARE(sim.isOpen(ids[opened]), 1);
        QCOMPARE(sim.isOpen(ids[1 - opened]), 0);
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("full library") << SimLib::stagedPath() << QStringList();
        QTest::newRow("without part number")
            << SimLib::noPartNumberPath() << QStringList{"HidUart_GetPartNumber_T"};
    }

    // The other entry points are valid: the bridge lists, opens, reads and writes.
    void resolve()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, missing);
        SimLib library(path);
        QVERIFY(library.isLoaded());
        library.reset(0);
        const int id = library.plug("A1", "/dev/hidraw0");
        uartBridge()->init(path);

        QStringList unresolved;
        QMetaObject::invokeMethod(bridgeObject(), "unresolvedEntryPoints",
                                  Q_RETURN_ARG(QStringList, unresolved));
        QCOMPARE(unresolved, missing);
        QCOMPARE(uartBridge()->deviceCount(), 1);
        SignalLog log(bridgeObject());
        QVERIFY(serialDevice()->open());
        library.feed(id, "abc");
        QCOMPARE(serialDevice()->write("xyz"), 0);
        QCOMPARE(library.written(id), QByteArray("xyz"));
        QTRY_COMPARE(log.bytes(), QByteArray("abc"));
        serialDevice()->close();
        library.reset(0);
    }

    void noLibrary()
    {
        uartBridge()->init(QStringLiteral("/nonexistent/libSLABHIDtoUART.so"));
        QStringList unresolved;
        QMetaObject::invokeMethod(bridgeObject(), "unresolvedEntryPoints",
                                  Q_RETURN_ARG(QStringList, unresolved));
        QCOMPARE(unresolved.size(), 28);
        SignalLog log(bridgeObject());
        QVERIFY(!uartBridge()->refreshDevices());
        QCOMPARE(uartBridge()->deviceCount(), 0);
        QVERIFY(!serialDevice()->open());
        QCOMPARE(serialDevice()->write("x"), 3);
        serialDevice()->close();
        QCOMPARE(log.events, QStringList());
    }

    // A bridge whose load failed, once the file is there, later releases
    // only its own hold on the library: another loader of the same file
    // keeps it loaded, with the state it set up.
    void failedLoadReleasesNoOtherHold()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QFileInfo(SimLib::stagedPath()).fileName());
        uartBridge()->init(path);
        QCOMPARE(uartBridge()->deviceCount(), 0);
        QVERIFY(QFile::copy(SimLib::stagedPath(), path));
        {
            SimLib library(path);
            QVERIFY(library.isLoaded());
            library.reset(0);
            library.plug("A1", "/dev/hidraw0");
            uartBridge()->init(path);
            QCOMPARE(uartBridge()->deviceCount(), 1);
            uartBridge()->init(SimLib::stagedPath());
            QVERIFY(library.plug("A2", "/dev/hidraw1") > 0);
            uartBridge()->init(path);
            QCOMPARE(uartBridge()->deviceCount(), 2);
            uartBridge()->init(SimLib::stagedPath());
        }
    }

    void openTwice()
    {
        const int id = sim.plug("A1", "/dev/hidraw0");
        uartBridge()->refreshDevices();
        SignalLog log(bridgeObject());
        QVERIFY(serialDevice()->open());
        QVERIFY(!serialDevice()->open());
        QCOMPARE(log.events, QStringList{"opened"});
        QCOMPARE(sim.callCount("HidUart_Open"), 1);
        QCOMPARE(sim.isOpen(id), 1);
    }

    // 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control; both
    // buffers flushed.
    void openConfiguresTheLine()
    {
        const int id = sim.plug("A1", "/dev/hidraw0");
        uartBridge()->refreshDevices();
        QVERIFY(serialDevice()->open());
        uint32_t baud = 0;
        uint8_t dataBits = 9, parity = 9, stopBits = 9, flow = 9;
        QCOMPARE(sim.uartConfig(id, &baud, &dataBits, &parity, &stopBits, &flow), 0);
        QCOMPARE(baud, 9600u);
        QCOMPARE(int(dataBits), 3);
        QCOMPARE(int(parity), 0);
        QCOMPARE(int(stopBits), 0);
        QCOMPARE(int(flow), 0);
        QCOMPARE(sim.callCount("HidUart_SetUartConfig"), 1);
        QCOMPARE(sim.callCount("HidUart_SetTimeouts"), 1);
        QCOMPARE(sim.callCount("HidUart_FlushBuffers"), 1);
    }

    void openRefused_data()
    {
        QTest::addColumn<bool>("plugged");
        QTest::addColumn<QByteArray>("failing");
        QTest::newRow("empty list") << false << QByteArray();
        QTest::newRow("vendor open fails") << true << QByteArray("HidUart_Open");
    }

    void openRefused()
    {
        QFETCH(bool, plugged);
        QFETCH(QByteArray, failing);
        const int id = plugged ? sim.plug("A1", "/dev/hidraw0") : -1;
        uartBridge()->refreshDevices();
        if (!failing.isEmpty())
            sim.failCall(failing.constData(), SIM_DEVICE_ACCESS_ERROR, 0, -1);
        SignalLog log(bridgeObject());
        QVERIFY(!serialDevice()->open());
        QCOMPARE(log.events, QStringList());
        QCOMPARE(sim.isOpen(id), plugged ? 0 : -1);
        QCOMPARE(serialDevice()->write("x"), 3);
    }

    void closedDeviceCallsNothing()
    {
        sim.plug("A1", "/dev/hidraw0");
        uartBridge()->refreshDevices();
        SignalLog log(bridgeObject());
        serialDevice()->close();
        QCOMPARE(serialDevice()->write("x"), 3);
        QCOMPARE(log.events, QStringList());
        QCOMPARE(sim.callCount("HidUart_Close"), 0);
        QCOMPARE(sim.callCount("HidUart_Write"), 0);
    }

    void write()
    {
        const int id = sim.plug("A1", "/dev/hidraw0");
        uartBridge()->refreshDevices();
        QVERIFY(serialDevice()->open());
        QCOMPARE(serialDevice()->write(QByteArray("\x01\x00\xff", 3)), 0);
        QCOMPARE(sim.written(id), QByteArray("\x01\x00\xff", 3));
        sim.failCall("HidUart_Write", 0x11, 0, 1);
        QCOMPARE(serialDevice()->write("x"), 0x11);
    }

    // Every byte arrives once, in order, in chunks of 1 to 1024 bytes.
    void readDeliversChunks()
    {
        const int id = sim.plug("A1", "/dev/hidraw0");
        uartBridge()->refreshDevices();
        sim.setLineRate(40000);
        // Room for all of it: delivery and chunking alone, not the FIFO.
        QCOMPARE(sim.setReceiveBuffer(id, 1 << 20), 0);
        const QByteArray sent = randomBytes(12000);
        SignalLog log(bridgeObject());
        // Fed once open: the open flushes what the line carried until then.
        QVERIFY(serialDevice()->open());
        sim.feed(id, sent);
        QTRY_COMPARE_WITH_TIMEOUT(log.bytes().size(), sent.size(), 10000);
        QCOMPARE(log.bytes(), sent);
        for (const QByteArray &chunk : qAsConst(log.chunks)) {
            QVERIFY(!chunk.isEmpty());
            QVERIFY(chunk.size() <= 1024);
        }
    }

    // At 9600 baud 8N1 the line carries 960 bytes a second; a read takes at
    // most 1024 and leaves the rest for the next request.
    void readFollowsTheLineRate()
    {
        const int id = sim.plug("A1", "/dev/hidraw0");
        uartBridge()->refreshDevices();
        sim.useManualClock(1);
        QCOMPARE(sim.setReceiveBuffer(id, 1 << 20), 0); // the line rate alone
        sim.feed(id, randomBytes(4000));
        SignalLog log(bridgeObject());
        QVERIFY(serialDevice()->open());
        sim.advanceClock(1000);
        QTRY_COMPARE(log.bytes().size(), 960);
        sim.advanceClock(2000);
        QTRY_COMPARE(log.bytes().size(), 960 + 1920);
        QList<int> sizes;
        for (const QByteArray &chunk : qAsConst(log.chunks))
            sizes << chunk.size();
        QCOMPARE(sizes, (QList<int>{960, 1024, 896}));
    }

    void closeStopsReading()
    {
        const int id = sim.plug("A1", "/dev/hidraw0");
        uartBridge()->refreshDevices();
        sim.setLineRate(100000);
        SignalLog log(bridgeObject());
        QSignalSpy reads(bridgeObject(), SIGNAL(read(QByteArray)));

        // Right after open: the thread stops within one sleep, on its flag.
        // Counted in the thread's own posts, not in wall time: with its
        // queue emptied just before (nothing to read yet), at most one post
        // can have been under way when close asked it to stop, and one more
        // may have been made in a pause of this thread between the two.
        QVERIFY(serialDevice()->open());
        QueuedCallCounter posts(bridgeObject());
        QCoreApplication::sendPostedEvents(bridgeObject(), QEvent::MetaCall);
        posts.count = 0;
        {
            MessageRecorder messages;
            serialDevice()->close();
            QCOMPARE(messages.texts, QStringList());
        }
        QCoreApplication::sendPostedEvents(bridgeObject(), QEvent::MetaCall);
        QVERIFY2(posts.count <= 2, qPrintable(QStringLiteral("the read thread posted %1 reads while close "
                                                             "waited for it").arg(posts.count)));
        QTRY_COMPARE(readThreadCount(), 0);
        QCOMPARE(log.events, (QStringList{"opened", "closed"}));
        QVERIFY(!reads.wait(300));

        // While reading: nothing follows closed(), though requests were queued.
        sim.feed(id, randomBytes(200000));
        QVERIFY(serialDevice()->open());
        QTRY_VERIFY(log.chunks.size() >= 2);
        serialDevice()->close();
        QCOMPARE(log.events.last(), QStringLiteral("closed"));
        reads.clear();
        QVERIFY(!reads.wait(300));
        QCOMPARE(sim.isOpen(id), 0);
    }

    // A read thread that does not stop in time is kept until it ends, then
    // deleted; the device is closed all the same. Once the object is gone,
    // the thread posts nothing more to it.
    void readThreadNotStopping_data()
    {
        QTest::addColumn<bool>("destroyBridge");
        QTest::newRow("bridge kept") << false;
        QTest::newRow("bridge destroyed meanwhile") << true;
    }

    void readThreadNotStopping()
    {
        QFETCH(bool, destroyBridge);
        const int id = sim.plug("A1", "/dev/hidraw0");
        uartBridge()->refreshDevices();
        QVERIFY(serialDevice()->open());
        ReadThreadStall stall;
        QVERIFY(stall.hold());
        SignalLog log(bridgeObject());
        QTest::ignoreMessage(QtDebugMsg, "Failed to stop the ThreadTask.");
        serialDevice()->close();
        QCOMPARE(log.events, QStringList{"closed"});
        QCOMPARE(sim.isOpen(id), 0);
        QCOMPARE(readThreadCount(), 1);

        if (destroyBridge) {
            delete bridgeObject();
            uartBridge()->init(SimLib::stagedPath());
        }
        stall.release();
        QTRY_COMPARE(readThreadCount(), 0);
        SignalLog after(bridgeObject());
        QVERIFY(serialDevice()->open());
        serialDevice()->close();
        QCOMPARE(after.events, (QStringList{"opened", "closed"}));
    }

    // Reloading the library under an open handle would strand it: init
    // closes first.
    void initWhileOpen()
    {
        const int id = sim.plug("A1", "/dev/hidraw0");
        uartBridge()->refreshDevices();
        QVERIFY(serialDevice()->open());
        SignalLog log(bridgeObject());
        uartBridge()->init(SimLib::stagedPath());
        QCOMPARE(log.events, (QStringList{"closed", "usbRefreshed(1)"}));
        QCOMPARE(sim.isOpen(id), 0);
        QVERIFY(serialDevice()->open());
    }

    // Destroying the object while open closes the device first.
    void destroyWhileOpen()
    {
        const int id = sim.plug("A1", "/dev/hidraw0");
        uartBridge()->refreshDevices();
        QVERIFY(serialDevice()->open());
        QPointer<QObject> object(bridgeObject());
        SignalLog log(object);
        delete object;
        QCOMPARE(log.events, QStringList{"closed"});
        QCOMPARE(sim.isOpen(id), 0);
        QVERIFY(bridgeObject()); // a new instance for the tests after this one
    }
};

QTEST_MAIN(TestUartBridge)
#include "tst_uartbridge.moc"
