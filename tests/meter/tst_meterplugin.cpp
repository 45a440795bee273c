#include "fakeserialdevice.h"
#include "measurementfixture.h"

#include <dmmdata.h>
#include <idmm.h>
#include <imydmm.h>
#include <samplegate.h>

#include <QPluginLoader>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

// The meter plug-in loaded from its built library, driven through a fake
// bridge device.
class TestMeterPlugin : public QObject
{
    Q_OBJECT

private:
    IDmm *dmm = nullptr;
    IMyDmm *myDmm = nullptr;
    std::unique_ptr<FakeSerialDevice> device;
    std::vector<std::unique_ptr<DmmData>> records;
    QMetaObject::Connection displayConnection;

    void feed(const QByteArray &bytes) { Q_EMIT device->read(bytes); }

    static QByteArray reading(int source, const char *text = "1.00")
    {
        hx402r::Measurement m = sampleMeasurement();
        m.source = source;
        m.text = text;
        return frameBytes(m);
    }

    static QByteArray command(std::uint8_t type, const std::vector<std::uint8_t> &payload = {})
    {
        const auto f = hx402r::encodeFrame(type, payload);
        return QByteArray(reinterpret_cast<const char *>(f.data()), int(f.size()));
    }

    static QByteArray askStored(int first) { return command(hx402r::SendStored, hx402r::encodeStoredRequest(first)); }

    // The instrument's answer to SendStored from `first` on: its memory
    // readings (texts, at locations 1, 2, ...) of one day, then StoredEnd.
    static QByteArray storedAnswer(const QStringList &memory, int first, int day)
    {
        QByteArray bytes;
        for (int location = first; location <= memory.size(); ++location) {
            hx402r::Measurement m = sampleMeasurement();
            m.source = 0;
            m.storeActive = false;
            m.recallActive = true;
            m.recallLocation = location;
            m.meterTime = {2025, 3, day, 10, location, 0};
            m.text = memory.at(location - 1).toStdString();
            bytes += frameBytes(m);
        }
        return bytes + command(hx402r::StoredEnd, hx402r::encodeStoredEnd(int(memory.size())));
    }

    // How many commands of that type the plug-in wrote.
    int sent(std::uint8_t type) const
    {
        return int(std::count_if(device->written.begin(), device->written.end(),
                                 [type](const QByteArray &frame) { return frame.size() > 3 && std::uint8_t(frame.at(3)) == type; }));
    }

    QStringList deliveredTexts() const
    {
        QStringList texts;
        for (const auto &r : records)
            texts << r->valueText();
        return texts;
    }

    // Feeds count live readings intervalMs apart and returns how many passed.
    int feedTimed(int count, int intervalMs)
    {
        QTimer timer;
        int fed = 0;
        connect(&timer, &QTimer::timeout, this, [&] {
            if (fed < count) {
                feed(reading(1));
                ++fed;
            }
        });
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(intervalMs);
        feed(reading(1));
        ++fed;
        [&] { QTRY_COMPARE_WITH_TIMEOUT(fed, count, count * intervalMs * 3); }();
        return int(records.size());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QPluginLoader loader(QStringLiteral(MV_METER_PLUGIN));
        QObject *root = loader.instance();
        QVERIFY2(root, qPrintable(loader.errorString()));
        dmm = qobject_cast<IDmm *>(root);
        myDmm = qobject_cast<IMyDmm *>(root);
        QVERIFY(dmm && myDmm);
        QCOMPARE(dmm->object(), root);
    }

    void init()
    {
        device = std::make_unique<FakeSerialDevice>();
        records.clear();
        displayConnection = connect(dmm->object(), SIGNAL(display(DmmData*)), this, SLOT(collect(DmmData*)));
        myDmm->setSampleRate(0);
    }

    void cleanup()
    {
        dmm->close();
        disconnect(displayConnection);
        device.reset();
        records.clear();
    }

    void collect(DmmData *record) { records.emplace_back(record); }

    void defaultsAndSettings()
    {
        // Defaults as the loader's first instance has them (init set only the rate).
        QCOMPARE(myDmm->samplePoints(), 3600);
        QCOMPARE(myDmm->infinite(), false);
        QCOMPARE(myDmm->skipRepeat(), false);
        myDmm->setSkipRepeat(true);
        myDmm->setSamplePoints(-5);
        myDmm->setInfinite(true);
        myDmm->setSampleRate(250);
        QCOMPARE(myDmm->skipRepeat(), true);
        QCOMPARE(myDmm->samplePoints(), -5);
        QCOMPARE(myDmm->infinite(), true);
        QCOMPARE(myDmm->sampleRate(), 250);
        myDmm->setSkipRepeat(false);
        myDmm->setSamplePoints(3600);
        myDmm->setInfinite(false);
    }

    void openRefused_data()
    {
        QTest::addColumn<bool>("nullDevice");
        QTest::newRow("device does not open") << false;
        QTest::newRow("no device") << true;
    }

    void openRefused()
    {
        QFETCH(bool, nullDevice);
        device->openResult = false;
        QSignalSpy opened(dmm->object(), SIGNAL(opened()));
        QVERIFY(!dmm->open(nullDevice ? nullptr : device.get()));
        QVERIFY(!dmm->isOpen());
        QCOMPARE(opened.count(), 0);
        QVERIFY(device->written.isEmpty());
        feed(reading(1));
        QVERIFY(records.empty());
    }

    void openAsksForStoredThenLive()
    {
        QSignalSpy opened(dmm->object(), SIGNAL(opened()));
        QVERIFY(dmm->open(device.get()));
        QVERIFY(dmm->isOpen());
        QCOMPARE(opened.count(), 1);
        QVERIFY(!dmm->open(device.get()));
        QCOMPARE(opened.count(), 1);
        // A stream left running is stopped first, and live readings are
        // asked for only once the memory has been sent, so the stored
        // readings come before live ones.
        QCOMPARE(device->written, (QList<QByteArray>{command(hx402r::StopStream), askStored(1)}));
        feed(storedAnswer({}, 1, 10));
        QCOMPARE(device->written, (QList<QByteArray>{command(hx402r::StopStream), askStored(1), command(hx402r::StartStream)}));
        feed(storedAnswer({}, 1, 10)); // a second StoredEnd asks for nothing more
        QCOMPARE(device->written.size(), 3);

        QSignalSpy closed(dmm->object(), SIGNAL(closed()));
        dmm->close();
        QCOMPARE(device->written.last(), command(hx402r::StopStream));
        QVERIFY(!device->deviceOpen);
        QCOMPARE(closed.count(), 1);
        dmm->close();
        QCOMPARE(closed.count(), 1);
    }

    void recordIsFilledCompletely()
    {
        QVERIFY(dmm->open(device.get()));
        const QDateTime before = QDateTime::currentDateTime();
        QByteArray bytes = reading(1, "12.34");
        feed(bytes.left(10));
        QVERIFY(records.empty());
        feed(bytes.mid(10));
        QCOMPARE(records.size(), std::size_t(1));
        const DmmData &r = *records.front();
        QVERIFY(!r.parent());
        QVERIFY(r.timestamp() >= before.addMSecs(-1) && r.timestamp() <= QDateTime::currentDateTime());
        QCOMPARE(r.mode(), 0);
        QCOMPARE(r.source(), 1);
        QCOMPARE(r.valueText(), QStringLiteral("12.34"));
        QCOMPARE(r.value(), 12.34);
        QCOMPARE(r.unitExponent(), 1);
        QCOMPARE(r.unitPrefix(), QStringLiteral("G"));
        QCOMPARE(r.setVoltage(), 1000);
        QCOMPARE(r.outputVoltage(), 1012);
        QCOMPARE(r.testCurrent(), 81.5);
        QCOMPARE(r.currentPrefix(), QStringLiteral("n"));
        QCOMPARE(r.meterDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
        QCOMPARE(r.storeState().active, true);
        QCOMPARE(r.storeState().values, (QVariantList{4, 0, 7}));
        QCOMPARE(r.loadState().active, false);
        QCOMPARE(r.loadState().values, (QVariantList{0, 1, 2}));
        QCOMPARE(r.timingState().active, true);
        QCOMPARE(r.timingState().values, (QVariantList{9, 41}));
        QCOMPARE(r.compareState().active, true);
        QCOMPARE(r.compareState().values, (QVariantList{0, 5, 0, 1, 1}));
        QCOMPARE(r.absorptionRatio(), 137);
        QCOMPARE(r.polarizationIndex(), 212);
    }

    void voltageRecord()
    {
        QVERIFY(dmm->open(device.get()));
        hx402r::Measurement m;
        m.kind = 1;
        m.dc = true;
        m.text = "-12.6";
        m.valueDigits = -126;
        m.valueExp = -1;
        m.meterTime = {2025, 1, 1, 8, 0, 0};
        feed(frameBytes(m));
        QCOMPARE(records.size(), std::size_t(1));
        const DmmData &r = *records.front();
        QCOMPARE(r.mode(), 1);
        QCOMPARE(r.isDc(), true);
        QCOMPARE(r.value(), -12.6);
        QCOMPARE(r.unitPrefix(), QString());
        QCOMPARE(r.currentPrefix(), QString());
        QCOMPARE(r.timingState().values.size(), 2);
        QCOMPARE(r.compareState().values.size(), 5);
        QCOMPARE(r.compareState().active, false);
    }

    void corruptInputIsDropped()
    {
        QVERIFY(dmm->open(device.get()));
        QSignalSpy messages(dmm->object(), SIGNAL(message(QString)));
        QByteArray bad = reading(1);
        bad[30] = char(bad.at(30) ^ 0x10);
        hx402r::Measurement impossible = sampleMeasurement();
        impossible.meterTime.month = 0;
        feed(QByteArray("noise") + bad + frameBytes(impossible) + reading(1, "5.55"));
        QCOMPARE(records.size(), std::size_t(1));
        QCOMPARE(records.front()->valueText(), QStringLiteral("5.55"));
        QCOMPARE(messages.count(), 2);
    }

    void sampleGate_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("readingInterval");
        QTest::addColumn<int>("readings");
        QTest::addColumn<int>("passed");
        QTest::newRow("100 ms readings at 1000 ms: one a second") << 1000 << 100 << 100 << 10;
        QTest::newRow("0 passes all") << 0 << 100 << 50 << 50;
        QTest::newRow("negative passes all") << -1 << 100 << 50 << 50;
        QTest::newRow("rate equal to interval") << 100 << 100 << 20 << 20;
        QTest::newRow("rate just above interval: every other") << 101 << 100 << 20 << 10;
        QTest::newRow("rate below interval") << 30 << 100 << 20 << 20;
    }

    // The gate on simulated time, exactly.
    void sampleGate()
    {
        QFETCH(int, rate);
        QFETCH(int, readingInterval);
        QFETCH(int, readings);
        QFETCH(int, passed);
        SampleGate gate;
        int count = 0;
        for (int i = 0; i < readings; ++i)
            count += gate.admit(1'000'000 + std::int64_t(i) * readingInterval, rate) ? 1 : 0;
        QCOMPARE(count, passed);
    }

    // The plug-in's own clock against readings about 100 ms apart: passed
    // readings are at least the rate apart, so over T ms at most T / rate + 1
    // pass; the exact thinning is the gate's test above.
    void sampleRateOnLiveReadings()
    {
        myDmm->setSampleRate(300);
        QVERIFY(dmm->open(device.get()));
        QElapsedTimer elapsed;
        elapsed.start();
        const int passed = feedTimed(10, 100);
        const qint64 span = elapsed.elapsed();
        QVERIFY2(passed >= 2 && passed <= span / 300 + 1, qPrintable(QStringLiteral("%1 in %2 ms").arg(passed).arg(span)));
    }

    void sampleRateZeroPassesAll()
    {
        QVERIFY(dmm->open(device.get()));
        QCOMPARE(feedTimed(10, 20), 10);
    }

    void storedReadingsAreNeverDropped()
    {
        myDmm->setSampleRate(1'000'000);
        QVERIFY(dmm->open(device.get()));
        feed(reading(1) + reading(0, "1") + reading(0, "2") + reading(1) + reading(0, "3"));
        QCOMPARE(records.size(), std::size_t(4));
        QCOMPARE(records.back()->valueText(), QStringLiteral("3"));
        QCOMPARE(records.back()->source(), 0);
    }

    void unplugEndsConnectionAndReconnectWorks()
    {
        QSignalSpy closed(dmm->object(), SIGNAL(closed()));
        QSignalSpy opened(dmm->object(), SIGNAL(opened()));
        QVERIFY(dmm->open(device.get()));
        device->unplug();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dmm->isOpen());
        feed(reading(1));
        QVERIFY(records.empty());
        dmm->close();
        QCOMPARE(closed.count(), 1);

        QVERIFY(dmm->open(device.get()));
        QCOMPARE(opened.count(), 2);
        feed(reading(1));
        QCOMPARE(records.size(), std::size_t(1));
    }

    void removedAloneEndsConnection()
    {
        QSignalSpy closed(dmm->object(), SIGNAL(closed()));
        QVERIFY(dmm->open(device.get()));
        Q_EMIT device->removed();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dmm->isOpen());
    }

    void deviceDestroyedWhileOpen()
    {
        QSignalSpy closed(dmm->object(), SIGNAL(closed()));
        QVERIFY(dmm->open(device.get()));
        device.reset();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dmm->isOpen());
        dmm->close();
        QCOMPARE(closed.count(), 1);
        device = std::make_unique<FakeSerialDevice>();
        QVERIFY(dmm->open(device.get()));
    }

    void receiverClosingStopsTheChunk()
    {
        QVERIFY(dmm->open(device.get()));
        QMetaObject::Connection c = connect(dmm->object(), SIGNAL(display(DmmData*)), this, SLOT(closeMeter()));
        feed(reading(1, "1") + reading(1, "2") + reading(1, "3"));
        disconnect(c);
        QCOMPARE(records.size(), std::size_t(1));
        QVERIFY(!dmm->isOpen());
    }

    // Within one run each stored reading is delivered once: the next
    // connection asks from the last location it has, which must come back
    // unchanged, and passes on only what is new. The plug-in instance lives
    // for the whole test run, so this test's readings are of a day of their
    // own.
    void storedReadingsOncePerRun()
    {
        const QStringList memory{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")};
        QVERIFY(dmm->open(device.get()));
        feed(storedAnswer(memory, 1, 11) + reading(1, "live"));
        QCOMPARE(deliveredTexts(), (QStringList{"s1", "s2", "s3", "live"}));

        // Connect again: asked from location 3, nothing new.
        dmm->close();
        device->written.clear();
        records.clear();
        QVERIFY(dmm->open(device.get()));
        QVERIFY(device->written.contains(askStored(3)));
        feed(storedAnswer(memory, 3, 11));
        QVERIFY(records.empty());

        // Unplugged while connected, a reading stored meanwhile, replugged.
        device->unplug();
        QVERIFY(!dmm->isOpen());
        device->written.clear();
        QVERIFY(dmm->open(device.get()));
        QVERIFY(device->written.contains(askStored(3)));
        feed(storedAnswer(memory + QStringList{QStringLiteral("s4")}, 3, 11));
        QCOMPARE(deliveredTexts(), QStringList{"s4"});

        // Another instrument's memory: location 4 differs, so its memory is
        // read from location 1, and all of it is new.
        dmm->close();
        device->written.clear();
        records.clear();
        QVERIFY(dmm->open(device.get()));
        const QStringList other{QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3"), QStringLiteral("o4")};
        feed(storedAnswer(other, 4, 12));
        QCOMPARE(device->written.last(), askStored(1));
        QCOMPARE(sent(hx402r::StartStream), 0); // not before the whole memory
        feed(storedAnswer(other, 1, 12));
        QCOMPARE(deliveredTexts(), (QStringList{"o4", "o1", "o2", "o3"}));
        QCOMPARE(device->written.last(), command(hx402r::StartStream));
    }

    // No answer for a few seconds: SendStored is sent again, a bounded
    // number of times, and message() says so each time; once the retries
    // give up, live readings are asked for, and StartStream too is sent
    // again while no frame comes.
    void silentInstrumentIsAskedAgain()
    {
        QSignalSpy messages(dmm->object(), SIGNAL(message(QString)));
        device->failWrites = 2; // both commands of the open are lost
        QVERIFY(dmm->open(device.get()));
        QVERIFY(dmm->isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(sent(hx402r::SendStored) == 2, 5000);
        QCOMPARE(sent(hx402r::StartStream), 0);
        QVERIFY(messages.at(0).at(0).toString().contains(QStringLiteral("3 s")));
        QTRY_VERIFY_WITH_TIMEOUT(sent(hx402r::StartStream) == 1, 15000);
        QCOMPARE(sent(hx402r::SendStored), 1 + 3); // three tries more, then it gives up
        QVERIFY(messages.last().at(0).toString().contains(QStringLiteral("does not send its stored readings")));
        QTRY_VERIFY_WITH_TIMEOUT(sent(hx402r::StartStream) == 2, 5000);
        feed(reading(1, "back"));
        QCOMPARE(deliveredTexts(), QStringList{"back"});
    }

    // A refused StopStream is tried again at close; when every try fails,
    // the device still closes and message() says so.
    void stopStreamTriedAgainAtClose_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("tries");
        QTest::addColumn<int>("messages");
        QTest::newRow("taken at once") << 0 << 1 << 0;
        QTest::newRow("taken the second time") << 1 << 2 << 0;
        QTest::newRow("never taken") << 5 << 2 << 1;
    }

    void stopStreamTriedAgainAtClose()
    {
        QFETCH(int, failures);
        QFETCH(int, tries);
        QFETCH(int, messages);
        QVERIFY(dmm->open(device.get()));
        QSignalSpy said(dmm->object(), SIGNAL(message(QString)));
        QSignalSpy closed(dmm->object(), SIGNAL(closed()));
        device->written.clear();
        device->failWrites = failures;
        dmm->close();
        QCOMPARE(device->written.size(), tries);
        QCOMPARE(device->written.count(command(hx402r::StopStream)), tries);
        QCOMPARE(said.count(), messages);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!device->deviceOpen);
    }

    void closeMeter() { dmm->close(); }
};

QTEST_GUILESS_MAIN(TestMeterPlugin)
#include "tst_meterplugin.moc"
