#include <simlib.h>

#include <hiduartapi.h>

#include <QtTest>

enum class Transfer { Read, Write };
Q_DECLARE_METATYPE(Transfer)

// The simulated vendor library on its own: strings, line rate, failures and
// unplugging, through its exported entry points.
class TestSimulator : public QObject
{
    Q_OBJECT

private:
    SimLib sim;
    QLibrary library{SimLib::stagedPath()};
    HidUart::GetNumDevicesFn getNumDevices = nullptr;
    HidUart::GetStringFn getString = nullptr;
    HidUart::OpenFn openDevice = nullptr;
    HidUart::CloseFn closeDevice = nullptr;
    HidUart::ReadFn readDevice = nullptr;
    HidUart::WriteFn writeDevice = nullptr;
    HidUart::SetUartConfigFn configure = nullptr;
    HidUart::SetTimeoutsFn setTimeouts = nullptr;

    HidUart::Handle openFirst()
    {
        HidUart::Handle handle = nullptr;
        return openDevice(&handle, 0, HidUart::VendorId, HidUart::ProductId) == 0 ? handle
                                                                                   : nullptr;
    }

    QByteArray read(HidUart::Handle handle, quint32 max)
    {
        QByteArray buffer(int(max), '\0');
        quint32 count = 0;
        readDevice(handle, reinterpret_cast<quint8 *>(buffer.data()), max, &count);
        return buffer.left(int(count));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(sim.isLoaded());
        QVERIFY(library.load());
        getNumDevices = reinterpret_cast<HidUart::GetNumDevicesFn>(
            library.resolve("HidUart_GetNumDevices"));
        getString = reinterpret_cast<HidUart::GetStringFn>(library.resolve("HidUart_GetString"));
        openDevice = reinterpret_cast<HidUart::OpenFn>(library.resolve("HidUart_Open"));
        closeDevice = reinterpret_cast<HidUart::CloseFn>(library.resolve("HidUart_Close"));
        readDevice = reinterpret_cast<HidUart::ReadFn>(library.resolve("HidUart_Read"));
        writeDevice = reinterpret_cast<HidUart::WriteFn>(library.resolve("HidUart_Write"));
        configure = reinterpret_cast<HidUart::SetUartConfigFn>(
            library.resolve("HidUart_SetUartConfig"));
        setTimeouts = reinterpret_cast<HidUart::SetTimeoutsFn>(library.resolve("HidUart_SetTimeouts"));
        QVERIFY(getNumDevices && getString && openDevice && closeDevice && readDevice
                && writeDevice && configure && setTimeouts);
    }

    void init()
    {
        sim.reset(0);
        sim.useManualClock(1);
    }

    void defaultState()
    {
        sim.reset(1);
        quint32 count = 0;
        QCOMPARE(getNumDevices(&count, HidUart::VendorId, HidUart::ProductId), 0);
        QCOMPARE(count, 1u);
        QCOMPARE(getNumDevices(&count, 0x1234, HidUart::ProductId), 0);
        QCOMPARE(count, 0u);
    }

    // Strings are written up to the buffer size the caller is known to have;
    // one that long or longer carries no terminating zero.
    void strings_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<quint32>("option");
        QTest::addColumn<int>("written");
        QTest::addColumn<bool>("terminated");
        QTest::newRow("short serial") << 10 << 4u << 10 << true;
        QTest::newRow("serial of 259") << 259 << 4u << 259 << true;
        QTest::newRow("serial of 260") << 260 << 4u << 260 << false;
        QTest::newRow("long serial") << 400 << 4u << 260 << false;
        QTest::newRow("path of 511") << 511 << 3u << 511 << true;
        QTest::newRow("long path") << 700 << 3u << 512 << false;
    }

    void strings()
    {
        QFETCH(int, length);
        QFETCH(quint32, option);
        QFETCH(int, written);
        QFETCH(bool, terminated);
        const QByteArray text(length, 'x');
        sim.plug(option == 4 ? text.constData() : "S", option == 3 ? text.constData() : "/p");
        QByteArray buffer(1024, '\x7f');
        QCOMPARE(getString(0, HidUart::VendorId, HidUart::ProductId, buffer.data(), option), 0);
        QCOMPARE(buffer.left(written), QByteArray(written, 'x'));
        QCOMPARE(buffer.at(written), terminated ? '\0' : '\x7f');
        if (terminated)
            QCOMPARE(buffer.at(written + 1), '\x7f');
    }

    // The line carries baud rate / bits per frame bytes a second, only while
    // there is something to send, and a read never returns more than asked.
    void lineRate_data()
    {
        QTest::addColumn<quint32>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("perSecond");
        QTest::addColumn<int>("inOneAndAHalf");
        QTest::newRow("9600 8N1") << 9600u << 3 << 0 << 0 << 960 << 1440;
        QTest::newRow("9600 8E1") << 9600u << 3 << 2 << 0 << 872 << 1309; // 872.7 a second
        QTest::newRow("19200 7N2") << 19200u << 2 << 0 << 1 << 1920 << 2880;
    }

    void lineRate()
    {
        QFETCH(quint32, baud);
        QFETCH(int, dataBits);
        QFETCH(int, parity);
        QFETCH(int, stopBits);
        QFETCH(int, perSecond);
        QFETCH(int, inOneAndAHalf);
        const int id = sim.plug(nullptr, nullptr);
        // A receive buffer that holds all of it: the line rate alone.
        QCOMPARE(sim.setReceiveBuffer(id, 1 << 20), 0);
        HidUart::Handle handle = openFirst();
        QVERIFY(handle);
        QCOMPARE(configure(handle, baud, quint8(dataBits), quint8(parity), quint8(stopBits), 0), 0);
        sim.feed(id, QByteArray(5000, 'a'));

        sim.advanceClock(1000);
        QCOMPARE(read(handle, 100).size(), 100);
        QCOMPARE(read(handle, 5000).size(), perSecond - 100);
        sim.advanceClock(500);
        QCOMPARE(read(handle, 5000).size(), inOneAndAHalf - perSecond);
        QCOMPARE(read(handle, 5000).size(), 0);
        QCOMPARE(sim.pendingBytes(id), 5000 - inOneAndAHalf);

        // Idle time is not saved up.
        read(handle, 5000 * 2);
        sim.advanceClock(10000);
        read(handle, SIM_MAX_READ_SIZE);
        QCOMPARE(sim.pendingBytes(id), 0);
        sim.advanceClock(10000);
        sim.feed(id, QByteArray(5000, 'b'));
        sim.advanceClock(1000);
        QCOMPARE(read(handle, 5000).size(), perSecond);
        closeDevice(handle);
    }

    // The receive buffer holds what the chip's FIFO holds; what the line
    // carries beyond it while nobody reads is dropped and counted, and the
    // line goes on with the bytes after the dropped ones. Under a time scale
    // it holds as much more as the world is faster.
    void receiveBufferIsBounded()
    {
        const int id = sim.plug(nullptr, nullptr);
        HidUart::Handle handle = openFirst();
        QVERIFY(handle);
        QByteArray sent;
        for (int i = 0; i < 4000; ++i)
            sent.append(char(i % 251));
        sim.feed(id, sent);
        sim.advanceClock(1000); // 960 bytes on the line
        QCOMPARE(read(handle, 5000), sent.left(SIM_RECEIVE_FIFO));
        QCOMPARE(sim.droppedBytes(id), qint64(960 - SIM_RECEIVE_FIFO));
        sim.advanceClock(250); // read in time: nothing more lost
        QCOMPARE(read(handle, 5000), sent.mid(960, 240));
        QCOMPARE(sim.droppedBytes(id), qint64(960 - SIM_RECEIVE_FIFO));

        QCOMPARE(sim.setReceiveBuffer(id, 100), 0);
        sim.advanceClock(250);
        QCOMPARE(read(handle, 5000), sent.mid(1200, 100));
        QCOMPARE(sim.droppedBytes(id), qint64(960 - SIM_RECEIVE_FIFO + 140));

        QCOMPARE(sim.setReceiveBuffer(id, 0), 0);
        QCOMPARE(sim.setTimeScale(4), 0);
        sim.advanceClock(1000); // 960 bytes: twice the buffer at scale 1
        QCOMPARE(read(handle, 5000), sent.mid(1440, 960));
        QCOMPARE(sim.droppedBytes(id), qint64(960 - SIM_RECEIVE_FIFO + 140));
        QCOMPARE(sim.setReceiveBuffer(99, 10), -1);
        QCOMPARE(sim.droppedBytes(99), qint64(-1));
        closeDevice(handle);
    }

    void failures()
    {
        quint32 count = 77;
        sim.failCall("HidUart_GetNumDevices", 0x42, 1, 2);
        QCOMPARE(getNumDevices(&count, HidUart::VendorId, HidUart::ProductId), 0);
        QCOMPARE(getNumDevices(&count, HidUart::VendorId, HidUart::ProductId), 0x42);
        QCOMPARE(getNumDevices(&count, HidUart::VendorId, HidUart::ProductId), 0x42);
        QCOMPARE(getNumDevices(&count, HidUart::VendorId, HidUart::ProductId), 0);
        QCOMPARE(sim.callCount("HidUart_GetNumDevices"), 4);
        QCOMPARE(sim.failCall("HidUart_Nothing", 1, 0, 1), -1);
        QCOMPARE(sim.callCount("HidUart_Nothing"), -1);

        // A failed read consumes nothing.
        const int id = sim.plug(nullptr, nullptr);
        HidUart::Handle handle = openFirst();
        sim.feed(id, "abc");
        sim.advanceClock(1000);
        sim.failCall("HidUart_Read", SIM_UNKNOWN_ERROR, 0, 1);
        quint8 byte = 0;
        quint32 got = 5;
        QCOMPARE(readDevice(handle, &byte, 1, &got), SIM_UNKNOWN_ERROR);
        QCOMPARE(read(handle, 10), QByteArray("abc"));
        closeDevice(handle);
    }

    // Reads and writes with the vendor's statuses: a read of fewer bytes
    // than asked times out with those it read, lengths out of range are
    // refused, and an injected part-way failure moves only some bytes; a
    // write time-out waits the write time-out first.

    void transfers_data()
    {
        QTest::addColumn<Transfer>("kind");
        QTest::addColumn<quint32>("asked");
        QTest::addColumn<int>("failStatus"); // 0: none injected
        QTest::addColumn<int>("failBytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("waitedMs");
        QTest::newRow("read all asked") << Transfer::Read << 10u << 0 << 0 << SIM_SUCCESS << 10 << 0;
        QTest::newRow("read fewer arrived") << Transfer::Read << 100u << 0 << 0 << SIM_READ_TIMED_OUT << 50 << 0;
        QTest::newRow("read nothing") << Transfer::Read << 0u << 0 << 0 << SIM_INVALID_REQUEST_LENGTH << 0 << 0;
        QTest::newRow("read too long") << Transfer::Read << quint32(SIM_MAX_READ_SIZE + 1) << 0 << 0
                                       << SIM_INVALID_REQUEST_LENGTH << 0 << 0;
        QTest::newRow("read times out part-way") << Transfer::Read << 40u << SIM_READ_TIMED_OUT << 7
                                                 << SIM_READ_TIMED_OUT << 7 << 0;
        QTest::newRow("read error, nothing read") << Transfer::Read << 40u << SIM_READ_ERROR << 0 << SIM_READ_ERROR
                                                  << 0 << 0;
        QTest::newRow("write all") << Transfer::Write << 6u << 0 << 0 << SIM_SUCCESS << 6 << 0;
        QTest::newRow("write nothing") << Transfer::Write << 0u << 0 << 0 << SIM_INVALID_REQUEST_LENGTH << 0 << 0;
        QTest::newRow("write too long") << Transfer::Write << quint32(SIM_MAX_WRITE_SIZE + 1) << 0 << 0
                                        << SIM_INVALID_REQUEST_LENGTH << 0 << 0;
        QTest::newRow("write times out, short count") << Transfer::Write << 6u << SIM_WRITE_TIMED_OUT << 2
                                                      << SIM_WRITE_TIMED_OUT << 2 << 500;
        QTest::newRow("write times out, nothing sent") << Transfer::Write << 6u << SIM_WRITE_TIMED_OUT << 0
                                                       << SIM_WRITE_TIMED_OUT << 0 << 500;
        QTest::newRow("write error at once") << Transfer::Write << 6u << SIM_WRITE_ERROR << 3 << SIM_WRITE_ERROR
                                             << 3 << 0;
    }

    void transfers()
    {
        QFETCH(Transfer, kind);
        QFETCH(quint32, asked);
        QFETCH(int, failStatus);
        QFETCH(int, failBytes);
        QFETCH(int, status);
        QFETCH(int, moved);
        QFETCH(int, waitedMs);
        const int id = sim.plug(nullptr, nullptr);
        HidUart::Handle handle = openFirst();
        QVERIFY(handle);
        QCOMPARE(setTimeouts(handle, 0, 500), 0);
        const char *entry = kind == Transfer::Read ? "HidUart_Read" : "HidUart_Write";
        if (failStatus != 0)
            QCOMPARE(sim.failTransfer(entry, failStatus, failBytes, 0, 1), 0);
        sim.feed(id, QByteArray(50, 'r'));
        sim.advanceClock(1000);
        const qint64 before = sim.now();
        QByteArray buffer(int(std::max<quint32>(asked, 1)), 'w');
        quint32 count = 12345;
        auto *bytes = reinterpret_cast<quint8 *>(buffer.data());
        const int result = kind == Transfer::Read ? readDevice(handle, bytes, asked, &count)
                                                  : writeDevice(handle, bytes, asked, &count);
        QCOMPARE(result, status);
        if (status != SIM_INVALID_REQUEST_LENGTH)
            QCOMPARE(int(count), moved);
        QCOMPARE(sim.now() - before, qint64(waitedMs));
        if (kind == Transfer::Read) {
            QCOMPARE(buffer.left(moved), QByteArray(moved, 'r'));
            QCOMPARE(read(handle, 100).size(), 50 - moved); // the rest stays in the buffer
        } else {
            QCOMPARE(sim.written(id), QByteArray(moved, 'w'));
        }
        QCOMPARE(sim.failTransfer("HidUart_Open", SIM_UNKNOWN_ERROR, 0, 0, 1), -1);
        QCOMPARE(sim.failTransfer(entry, SIM_UNKNOWN_ERROR, -1, 0, 1), -1);
        closeDevice(handle);
    }

    // The store key and the memory of the device behind a bridge, which
    // stays with it when it is unplugged and plugged in again.
    void storeAndReplug()
    {
        const int id = sim.plug(nullptr, nullptr);
        QCOMPARE(sim.storeReading(id), -1); // no device
        QCOMPARE(sim.storedReadings(id), -1);
        QCOMPARE(sim.storeReading(99), -1);
        QCOMPARE(sim.storedReadings(99), -1);
        sim.attachDefaultSource(id);
        QCOMPARE(sim.storedReadings(id), 5);
        QCOMPARE(sim.storeReading(id), 0); // the instrument starts on an insulation test
        QCOMPARE(sim.storedReadings(id), 6);

        QCOMPARE(sim.replug(id), -1); // plugged
        sim.unplug(id);
        QCOMPARE(sim.bridgeCount(), 0);
        QCOMPARE(sim.storeReading(id), 0);
        QCOMPARE(sim.replug(id), 0);
        QCOMPARE(sim.bridgeCount(), 1);
        QCOMPARE(sim.storedReadings(id), 7);
        QCOMPARE(sim.replug(99), -1);
    }

    void handles()
    {
        const int id = sim.plug(nullptr, nullptr);
        HidUart::Handle handle = openFirst();
        QVERIFY(handle);
        QVERIFY(!openFirst()); // already open
        quint8 byte = 'x';
        quint32 count = 0;
        QCOMPARE(writeDevice(handle, &byte, 1, &count), 0);
        QCOMPARE(count, 1u);
        QCOMPARE(sim.written(id), QByteArray("x"));

        // Unplugged: the handle fails until it is closed.
        sim.unplug(id);
        QCOMPARE(readDevice(handle, &byte, 1, &count), SIM_DEVICE_IO_FAILED);
        QCOMPARE(writeDevice(handle, &byte, 1, &count), SIM_DEVICE_IO_FAILED);
        QCOMPARE(closeDevice(handle), 0);
        QCOMPARE(closeDevice(handle), SIM_INVALID_DEVICE_OBJECT);
        QCOMPARE(readDevice(handle, &byte, 1, &count), SIM_INVALID_DEVICE_OBJECT);

        // Handles from before a reset are not valid after it.
        sim.plug(nullptr, nullptr);
        HidUart::Handle old = openFirst();
        sim.reset(0);
        sim.plug(nullptr, nullptr);
        HidUart::Handle fresh = openFirst();
        QVERIFY(fresh != old);
        QCOMPARE(closeDevice(old), SIM_INVALID_DEVICE_OBJECT);
        QCOMPARE(closeDevice(fresh), 0);
    }

    void deviceNumbersFollowPluggedBridges()
    {
        const int first = sim.plug("one", "/dev/hidraw0");
        sim.plug("two", "/dev/hidraw1");
        sim.unplug(first);
        char serial[260] = {};
        QCOMPARE(getString(0, HidUart::VendorId, HidUart::ProductId, serial, 4), 0);
        QCOMPARE(QByteArray(serial), QByteArray("two"));
        QCOMPARE(getString(1, HidUart::VendorId, HidUart::ProductId, serial, 4),
                 SIM_DEVICE_NOT_FOUND);
    }
};

QTEST_MAIN(TestSimulator)
#include "tst_simulator.moc"
