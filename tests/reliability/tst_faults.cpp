#include "awaitstate.h"
#include "childlookup.h"
#include "platform/platformnames.h"
#include "widget.h"

#include <buildfiles.h>
#include <hx402rprotocol.h>
#include <idmm.h>
#include <imydmm.h>
#include <iuartbridge.h>
#include <readthreadstall.h>
#include <simlib.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPluginLoader>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

// Faults of the vendor library, the bridge and the event loop, injected into
// the running program (main window, both real plug-ins and the simulated
// vendor library in a copy of the staged layout) through the simulated
// library's control API. For each: no crash, no hang, the specified reaction,
// and every row recorded before the fault still there.
enum class Fault {
    LibraryMissing,
    CountEntryMissing,
    ReadEntryMissing,
    CountFails,
    StringFails,
    OpenFails,
    WriteFails,
    StartStreamCutShort,
    StartStreamRefused,
    StopStreamRefused,
    ReadFails,
    ReadCutShort,
    UnplugMidBurst,
    GuiThreadBlocked,
    ReceiveOverflow,
    ReadThreadStuck,
};
Q_DECLARE_METATYPE(Fault)

class TestFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Widget> window;
    std::unique_ptr<SimLib> sim;
    IUartBridge *bridge = nullptr;
    QObject *bridgeObject = nullptr;
    IMyDmm *settings = nullptr;
    IDmm *dmm = nullptr;
    QObject *meter = nullptr;

    static QString appFile(const QString &name)
    {
        return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    }
    static QString vendorPath() { return appFile(Platform::vendorLibraryFileName()); }

    QAction *action(const char *name) const { return requireChild<QAction>(window.get(), name); }
    bool connectEnabled() const { return action("actionConnect")->isEnabled(); }
    bool disconnectEnabled() const { return action("actionDisconnect")->isEnabled(); }
    const QAbstractItemModel *table() const { return requireChild<QTableView>(window.get(), "tv")->model(); }
    int rows() const { return table()->rowCount(); }
    QString type(int row) const { return table()->index(row, 5).data().toString(); }
    int liveRows() const
    {
        int count = 0;
        for (int row = 0; row < rows(); ++row)
            count += type(row) == QStringLiteral("Live") ? 1 : 0;
        return count;
    }

    // Whether one of the meter plug-in's messages so far contains the text.
    static bool said(const QSignalSpy &messages, const QString &text)
    {
        for (const QList<QVariant> &message : messages) {
            if (message.at(0).toString().contains(text))
                return true;
        }
        return false;
    }

    // Time and value of every resistance row, to see that none changed.
    QStringList recorded() const
    {
        QStringList out;
        for (int row = 0; row < rows(); ++row)
            out << table()->index(row, 1).data().toString() + QLatin1Char('|') + table()->index(row, 2).data().toString();
        return out;
    }

    // Triggers Connect and returns the text of the box it shows, if any,
    // closed at once: a Connect refused where it should not be fails the
    // row rather than leave the box waiting for an answer.
    QString triggerConnect()
    {
        QString text;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&text] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                text = box ? box->text() : QStringLiteral("not a message box");
                modal->close();
            }
        });
        answerer.start(0);
        action("actionConnect")->trigger();
        return text;
    }

    // The meter opens the link at Connect, or not at all.
    bool linkOpened()
    {
        return awaitUnless([this] { return disconnectEnabled(); }, [this] { return !dmm->isOpen(); }, 5000);
    }

    // Rows come while the link is open (every fault here records without
    // a sample limit).
    bool rowsCome(const std::function<bool()> &awaited)
    {
        return awaitUnless(awaited, [this] { return !dmm->isOpen(); }, 10000);
    }

    // The device list holds `count` bridges once it is built again after
    // `refreshed` began; a list built with another count rules it out.
    bool listed(int count, const QSignalSpy &refreshed)
    {
        return awaitUnless([&] { return bridge->deviceCount() == count; },
                           [&] { return !refreshed.isEmpty() && bridge->deviceCount() != count; }, 5000);
    }

    bool connectAndRecord(int atLeast)
    {
        const QString box = triggerConnect();
        if (!box.isEmpty())
            qWarning("Connect showed \"%s\"", qPrintable(box));
        return box.isEmpty() && linkOpened() && rowsCome([&] { return rows() >= atLeast; });
    }

    // With the bridge's device detached, sends one marker reading and waits
    // until it is the last row: whatever the line carried before it has been
    // read and decoded by then, and nothing else is on its way.
    bool drainLine()
    {
        return sim->feed(0, readingFrames(1, "M")) && QTest::qWaitFor([this] {
            return rows() > 0 && table()->index(rows() - 1, 2).data().toString() == QStringLiteral("M0");
        }, 10000);
    }

    // The values of the rows from `first` on.
    QStringList valuesFrom(int first) const
    {
        QStringList out;
        for (const QString &row : recorded().mid(first))
            out << row.section(QLatin1Char('|'), 1);
        return out;
    }

    static QStringList frameValues(std::initializer_list<int> numbers)
    {
        QStringList out;
        for (int i : numbers)
            out << QStringLiteral("F%1").arg(i);
        return out;
    }

    static QByteArray readingFrames(int count, const char *prefix = "F")
    {
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            hx402r::Measurement m;
            m.text = prefix + std::to_string(i);
            m.valueDigits = i;
            m.setVoltage = 500;
            m.outputVoltage = 500;
            const std::vector<std::uint8_t> frame = hx402r::encodeFrame(hx402r::Reading, hx402r::encodeMeasurement(m));
            bytes.append(reinterpret_cast<const char *>(frame.data()), int(frame.size()));
        }
        return bytes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        meter = QPluginLoader(appFile("Lib/" + pluginFileName("meter"))).instance();
        settings = qobject_cast<IMyDmm *>(meter);
        dmm = qobject_cast<IDmm *>(meter);
        bridgeObject = QPluginLoader(appFile("Lib/" + pluginFileName("UartBridge"))).instance();
        bridge = qobject_cast<IUartBridge *>(bridgeObject);
        QVERIFY(settings && dmm && bridge);
    }

    void cleanup()
    {
        if (window)
            window->close();
        window.reset();
        if (sim) {
            sim->clearFailures();
            sim->setLineRate(0);
        }
        QFile::remove(appFile("options.xml"));
    }

    void faults_data()
    {
        QTest::addColumn<Fault>("fault");
        // First, before anything has loaded the library.
        QTest::newRow("vendor library missing") << Fault::LibraryMissing;
        QTest::newRow("HidUart_GetNumDevices missing") << Fault::CountEntryMissing;
        QTest::newRow("HidUart_Read missing") << Fault::ReadEntryMissing;
        QTest::newRow("GetNumDevices fails") << Fault::CountFails;
        QTest::newRow("GetString fails") << Fault::StringFails;
        QTest::newRow("Open fails once") << Fault::OpenFails;
        QTest::newRow("Write fails") << Fault::WriteFails;
        QTest::newRow("StartStream cut short at Connect") << Fault::StartStreamCutShort;
        QTest::newRow("StartStream refused at Connect") << Fault::StartStreamRefused;
        QTest::newRow("StopStream refused at Disconnect") << Fault::StopStreamRefused;
        QTest::newRow("Read fails for a while") << Fault::ReadFails;
        QTest::newRow("Read hands out part of what arrived") << Fault::ReadCutShort;
        QTest::newRow("unplugged in a read burst") << Fault::UnplugMidBurst;
        QTest::newRow("GUI thread blocked while requests queue") << Fault::GuiThreadBlocked;
        QTest::newRow("bridge's receive buffer overflows mid-frame") << Fault::ReceiveOverflow;
        QTest::newRow("read thread does not stop in time") << Fault::ReadThreadStuck;
    }

    void faults()
    {
        QFETCH(Fault, fault);
        const QString away = vendorPath() + QStringLiteral(".away");
        if (fault == Fault::LibraryMissing) {
            QVERIFY(QFile::rename(vendorPath(), away));
        } else {
            sim = std::make_unique<SimLib>(vendorPath());
            QVERIFY(sim->isLoaded());
            sim->reset(1);
            QCOMPARE(sim->setTimeScale(50), 0);
        }
        if (fault == Fault::CountFails)
            sim->failCall("HidUart_GetNumDevices", SIM_UNKNOWN_ERROR, 0, -1);
        if (fault == Fault::StringFails)
            sim->failCall("HidUart_GetString", SIM_UNKNOWN_ERROR, 0, -1);

        window = std::make_unique<Widget>();
        window->show();
        // The window builds the device list; unless the fault keeps it from
        // being built, it holds every bridge, as each row below needs.
        if (fault != Fault::LibraryMissing && fault != Fault::CountFails && fault != Fault::StringFails)
            QCOMPARE(bridge->deviceCount(), sim->bridgeCount());
        settings->setInfinite(true);
        settings->setSampleRate(0);
        settings->setSkipRepeat(false);

        switch (fault) {
        case Fault::LibraryMissing:
            QVERIFY(QFile::rename(away, vendorPath()));
            QCOMPARE(bridge->deviceCount(), 0);
            QVERIFY(!connectEnabled());
            QVERIFY(!disconnectEnabled());
            break;

        case Fault::CountEntryMissing:
            // The list cannot be built, so it is empty; Connect keeps the
            // state it had and a Connect is refused.
            QVERIFY(connectEnabled());
            bridge->init(QStringLiteral(MV_SIM_NOCOUNT));
            QCOMPARE(bridge->deviceCount(), 0);
            QCOMPARE(triggerConnect(), QStringLiteral("Failed to open device."));
            QVERIFY(!disconnectEnabled());
            break;

        case Fault::ReadEntryMissing: {
            SimLib variant(QStringLiteral(MV_SIM_NOREAD));
            QVERIFY(variant.isLoaded());
            variant.reset(1);
            bridge->init(QStringLiteral(MV_SIM_NOREAD));
            QCOMPARE(bridge->deviceCount(), 1);
            QCOMPARE(triggerConnect(), QString());
            QVERIFY(linkOpened());
            QCOMPARE(variant.isOpen(0), 1);
            QVERIFY(variant.callCount("HidUart_Write") >= 2); // the meter's commands go out
            action("actionDisconnect")->trigger();
            QTRY_VERIFY(connectEnabled());
            QCOMPARE(variant.isOpen(0), 0);
            QCOMPARE(rows(), 0); // nothing could be read
            break;
        }

        case Fault::CountFails:
        case Fault::StringFails:
            QCOMPARE(bridge->deviceCount(), 0);
            QVERIFY(!connectEnabled());
            // Once the vendor library answers again, the next device change
            // lists both bridges and recording works.
            sim->clearFailures();
            {
                QSignalSpy refreshed(bridgeObject, SIGNAL(usbRefreshed(int)));
                QVERIFY(sim->plug(nullptr, nullptr) > 0);
                QVERIFY(listed(2, refreshed));
            }
            QVERIFY(connectEnabled());
            QVERIFY(connectAndRecord(3));
            break;

        case Fault::OpenFails:
            sim->failCall("HidUart_Open", SIM_DEVICE_ACCESS_ERROR, 0, 1);
            QCOMPARE(triggerConnect(), QStringLiteral("Failed to open device."));
            QVERIFY(connectEnabled());
            QVERIFY(!disconnectEnabled());
            QVERIFY(connectAndRecord(3));
            break;

        case Fault::WriteFails: {
            // The commands never reach the instrument: the connection
            // stands, nothing streams, and it closes normally.
            sim->failCall("HidUart_Write", SIM_DEVICE_IO_FAILED, 0, -1);
            QCOMPARE(triggerConnect(), QString());
            QVERIFY(linkOpened());
            // Nothing comes in the seconds after Connect either, while the
            // read thread polls the line and the instrument's clock runs on
            // (at 50 times real time: dozens of its live periods).
            QSignalSpy chunks(bridgeObject, SIGNAL(read(QByteArray)));
            const qint64 clockAtConnect = sim->now();
            const int readsAtConnect = sim->callCount("HidUart_Read");
            QDeadlineTimer watch(2000);
            while (!watch.hasExpired()) {
                QTest::qWait(50);
                QCOMPARE(rows(), 0);
                QCOMPARE(requireChild<QTableView>(window.get(), "tvVolt")->model()->rowCount(), 0);
            }
            QVERIFY(sim->callCount("HidUart_Read") >= readsAtConnect + 10);
            QVERIFY(sim->now() - clockAtConnect >= 20 * 500);
            for (const QList<QVariant> &chunk : chunks)
                QCOMPARE(chunk.at(0).toByteArray(), QByteArray());
            QVERIFY(disconnectEnabled());
            action("actionDisconnect")->trigger();
            QTRY_VERIFY(connectEnabled());
            QCOMPARE(sim->isOpen(0), 0);
            break;
        }

        case Fault::StartStreamCutShort:
        case Fault::StartStreamRefused: {
            // Connect writes StopStream and SendStored, and StartStream once
            // the memory is through: that one goes out in part or not at
            // all. Live readings come once the plug-in has asked again, and
            // it says so.
            const auto start = hx402r::encodeFrame(hx402r::StartStream, {});
            if (fault == Fault::StartStreamCutShort)
                sim->failWriteOf(start.data(), std::uint32_t(start.size()), SIM_WRITE_TIMED_OUT, 3, 1);
            else
                sim->failWriteOf(start.data(), std::uint32_t(start.size()), SIM_INVALID_REQUEST_LENGTH, -1, 1);
            QSignalSpy messages(meter, SIGNAL(message(QString)));
            QCOMPARE(triggerConnect(), QString());
            QVERIFY(linkOpened());
            QVERIFY(rowsCome([this] { return liveRows() > 0; }));
            QVERIFY(said(messages, QStringLiteral("asked it again")));
            break;
        }

        case Fault::StopStreamRefused: {
            // Both tries of StopStream at Disconnect time out: the device
            // closes all the same, and the next Connect stops the stream
            // before it asks for the stored readings, which come first.
            QVERIFY(connectAndRecord(3));
            QSignalSpy messages(meter, SIGNAL(message(QString)));
            sim->failTransfer("HidUart_Write", SIM_WRITE_TIMED_OUT, 0, 0, 2);
            action("actionDisconnect")->trigger();
            QTRY_VERIFY(connectEnabled());
            QCOMPARE(sim->isOpen(0), 0);
            QVERIFY(said(messages, QStringLiteral("did not take the command to stop")));

            QTRY_COMPARE_WITH_TIMEOUT(sim->storeReading(0), 0, 10000);
            sim->written(0);
            const int before = rows();
            QCOMPARE(triggerConnect(), QString());
            QVERIFY(linkOpened());
            const auto stop = hx402r::encodeFrame(hx402r::StopStream, {});
            QVERIFY(sim->written(0).startsWith(QByteArray(reinterpret_cast<const char *>(stop.data()), int(stop.size()))));
            QVERIFY(rowsCome([&] { return rows() > before + 1 && type(rows() - 1) == QStringLiteral("Live"); }));
            QCOMPARE(type(before), QStringLiteral("Store"));
            break;
        }

        case Fault::ReadCutShort: {
            // Each read hands out at most 20 of the bytes that arrived, with
            // the time-out status: frames come in pieces and still decode.
            QVERIFY(connectAndRecord(5));
            const QStringList before = recorded();
            sim->failTransfer("HidUart_Read", SIM_READ_TIMED_OUT, 20, 0, -1);
            QVERIFY(rowsCome([&] { return rows() >= before.size() + 3; }));
            QCOMPARE(recorded().mid(0, before.size()), before);
            break;
        }

        case Fault::ReadFails: {
            QVERIFY(connectAndRecord(10));
            const QStringList before = recorded();
            const int reads = sim->callCount("HidUart_Read");
            sim->failCall("HidUart_Read", SIM_DEVICE_IO_FAILED, 0, 10);
            QTRY_VERIFY(sim->callCount("HidUart_Read") >= reads + 12);
            QVERIFY(rowsCome([&] { return rows() > before.size() + 5; }));
            QCOMPARE(recorded().mid(0, before.size()), before);
            QVERIFY(disconnectEnabled());
            break;
        }

        case Fault::UnplugMidBurst: {
            QVERIFY(connectAndRecord(5));
            sim->detachSource(0);
            sim->setLineRate(200000);
            QVERIFY(sim->feed(0, readingFrames(400)));
            QVERIFY(rowsCome([this] { return rows() > 40; }));
            const QStringList before = recorded();
            QSignalSpy reads(bridgeObject, SIGNAL(read(QByteArray)));
            QCOMPARE(sim->unplug(0), 0);
            QTRY_VERIFY(!disconnectEnabled());
            QTRY_VERIFY(!connectEnabled()); // no bridge left
            reads.clear();
            QVERIFY(!reads.wait(500)); // queued polls find the device closed
            QCOMPARE(recorded().mid(0, before.size()), before);
            break;
        }

        case Fault::GuiThreadBlocked: {
            QVERIFY(connectAndRecord(5));
            sim->detachSource(0);
            QVERIFY(drainLine());
            const QStringList before = recorded();
            QVERIFY(sim->feed(0, readingFrames(60)));
            // Blocking the GUI thread is the fault itself: the read thread
            // keeps posting its requests meanwhile.
            QThread::sleep(3);
            // Every queued request is served: all 60 readings, in order,
            // after the rows that were there.
            QCOMPARE(recorded().mid(0, before.size()), before);
            QStringList all;
            for (int i = 0; i < 60; ++i)
                all << QStringLiteral("F%1").arg(i);
            QTRY_COMPARE_WITH_TIMEOUT(valuesFrom(before.size()), all, 10000);
            break;
        }

        case Fault::ReceiveOverflow: {
            // The bridge's buffer holds two frames and part of a third while
            // the GUI thread is blocked; the rest of what the line carries
            // then is dropped. The cut frame is dropped as corrupt, and the
            // frames that come after it all decode.
            QVERIFY(connectAndRecord(5));
            sim->detachSource(0);
            QVERIFY(drainLine());
            const QStringList before = recorded();
            const QByteArray frames = readingFrames(7);
            const int frame = frames.size() / 7;
            const int room = 2 * frame + 20;
            QCOMPARE(sim->setReceiveBuffer(0, std::uint32_t(room)), 0);
            const std::int64_t droppedBefore = sim->droppedBytes(0);
            QSignalSpy messages(meter, SIGNAL(message(QString)));
            QVERIFY(sim->feed(0, frames.left(5 * frame)));
            QThread::msleep(300); // no read while the line fills the buffer
            QTRY_COMPARE_WITH_TIMEOUT(valuesFrom(before.size()), frameValues({0, 1}), 10000);
            QCOMPARE(sim->droppedBytes(0) - droppedBefore, std::int64_t(5 * frame - room));
            // The buffer is empty again: two more frames fit whole.
            QVERIFY(sim->feed(0, frames.mid(5 * frame)));
            QTRY_COMPARE_WITH_TIMEOUT(valuesFrom(before.size()), frameValues({0, 1, 5, 6}), 10000);
            QCOMPARE(recorded().mid(0, before.size()), before);
            QCOMPARE(sim->droppedBytes(0) - droppedBefore, std::int64_t(5 * frame - room));
            QVERIFY(said(messages, QStringLiteral("corrupt frame")));
            break;
        }

        case Fault::ReadThreadStuck: {
            QVERIFY(connectAndRecord(3));
            ReadThreadStall stall;
            QVERIFY(stall.hold());
            const QStringList before = recorded();
            QTest::ignoreMessage(QtDebugMsg, "Failed to stop the ThreadTask.");
            action("actionDisconnect")->trigger();
            QTRY_VERIFY(connectEnabled());
            QVERIFY(!disconnectEnabled());
            QCOMPARE(recorded(), before);
            stall.release();
            // A new connection gets a new read thread and records again.
            QVERIFY(connectAndRecord(before.size() + 3));
            QCOMPARE(recorded().mid(0, before.size()), before);
            break;
        }
        }
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
