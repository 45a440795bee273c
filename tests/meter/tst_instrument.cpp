#include <framedecoder.h>
#include <instrument.h>

#include <QtTest>

#include <cmath>
#include <set>

using namespace hx402r;

// The simulated HX402R, read the way the bridge reads it: every 100 ms, at
// most what the 9600 baud line carries in that time.
class TestInstrument : public QObject
{
    Q_OBJECT

private:
    struct Line
    {
        explicit Line(const Hx402rInstrument::Options &options) : instrument(options) {}

        void command(std::uint8_t type)
        {
            const std::vector<std::uint8_t> frame = encodeFrame(type);
            instrument.receive(frame.data(), frame.size(), nowMs);
        }

        // Polls for durationMs and returns the readings that decode.
        std::vector<Measurement> run(std::int64_t durationMs)
        {
            std::vector<Measurement> readings;
            for (std::int64_t end = nowMs + durationMs; nowMs < end; nowMs += 100) {
                const std::string chunk = instrument.take(Budget, nowMs);
                largestChunk = std::max(largestChunk, chunk.size());
                for (const Message &m : decoder.feed(reinterpret_cast<const std::uint8_t *>(chunk.data()), chunk.size())) {
                    const auto reading = decodeMeasurement(m.payload);
                    if (m.type == Reading && reading)
                        readings.push_back(*reading);
                    else
                        ++invalid;
                }
            }
            return readings;
        }

        static constexpr std::size_t Budget = 96;
        Hx402rInstrument instrument;
        FrameDecoder decoder;
        std::int64_t nowMs = 5'000'000;
        std::size_t largestChunk = 0;
        int invalid = 0;
    };

    static Hx402rInstrument::Options quiet(double timeScale)
    {
        Hx402rInstrument::Options options;
        options.timeScale = timeScale;
        options.noiseRate = 0.0;
        options.powerOn = 1'767'225'600; // 2026-01-01 00:00 UTC
        return options;
    }

    static double megohms(const Measurement &m) { return m.value() * std::pow(1000.0, m.unitExponent); }

private Q_SLOTS:
    void streamsOnlyWhenAsked()
    {
        Line line(quiet(1));
        QVERIFY(line.run(2000).empty());
        line.command(StartStream);
        const auto readings = line.run(2000);
        QVERIFY2(readings.size() >= 3 && readings.size() <= 5, qPrintable(QString::number(readings.size())));
        line.command(StopStream);
        line.run(200);
        QVERIFY(line.run(2000).empty());
    }

    void neverFasterThanTheLine()
    {
        Line line(quiet(1000));
        line.command(StartStream);
        const auto readings = line.run(10'000);
        QVERIFY(line.largestChunk <= Line::Budget);
        // 9600 bytes in 10 s carry at most 162 frames of 59 bytes; a faster
        // clock does not pile readings up.
        QVERIFY2(readings.size() >= 150 && readings.size() <= 162, qPrintable(QString::number(readings.size())));
        line.nowMs += 600'000; // nobody read for ten minutes
        QVERIFY(line.run(100).size() <= 2);
    }

    void insulationProgramme()
    {
        Line line(quiet(10));
        const std::size_t storedBefore = line.instrument.storedCount();
        line.command(StartStream);
        const auto readings = line.run(InstrumentScenario::cycleMs() / 10);
        QVERIFY(readings.size() > 800);
        QCOMPARE(line.invalid, 0);
        QCOMPARE(line.instrument.storedCount(), storedBefore + 4);

        std::set<int> voltages;
        bool ac = false, dc = false, store = false, pass250 = false, fail250 = false, invalidWhileRamping = false;
        const Measurement *previous = nullptr;
        for (const Measurement &m : readings) {
            QCOMPARE(m.source, 1);
            QCOMPARE(std::stod(m.text), m.value()); // the number is what the display shows
            if (m.kind == 1) {
                (m.dc ? dc : ac) = true;
                QVERIFY(m.dc ? std::fabs(m.value() - 24) < 1 : std::fabs(m.value() - 230) < 5);
                previous = nullptr;
                continue;
            }
            voltages.insert(m.setVoltage);
            store = store || m.storeActive;
            if (previous && previous->setVoltage == m.setVoltage)
                QVERIFY(megohms(m) >= megohms(*previous)); // insulation charges up
            if (m.outputVoltage >= m.setVoltage) {
                const double amperes = m.current() * (m.currentPrefix == 'n' ? 1e-9 : m.currentPrefix == 'u' ? 1e-6 : 1e-3);
                QVERIFY(std::fabs(amperes * megohms(m) * 1e6 / m.outputVoltage - 1) < 0.01);
            } else if (m.comparatorActive) {
                invalidWhileRamping = invalidWhileRamping || m.verdict == 0;
            }
            if (m.setVoltage == 250 && m.outputVoltage >= 250) {
                pass250 = pass250 || m.verdict == 1;
                fail250 = fail250 || m.verdict == 2;
            }
            if (m.timerActive) {
                const int seconds = m.timerMinutes * 60 + m.timerSeconds;
                QCOMPARE(m.absorptionRatio != 0, seconds >= 60);
                QCOMPARE(m.polarizationIndex != 0, seconds >= 600);
                if (m.polarizationIndex)
                    QVERIFY(m.polarizationIndex > 100 && m.polarizationIndex < 400);
            }
            previous = &m;
        }
        QCOMPARE(voltages, (std::set<int>{250, 500, 1000, 2500}));
        QVERIFY(ac && dc && store && pass250 && fail250 && invalidWhileRamping);
        QVERIFY(readings.back().meterTime.hour > readings.front().meterTime.hour
                || readings.back().meterTime.minute != readings.front().meterTime.minute);
    }

    void sendsItsMemory()
    {
        Hx402rInstrument::Options options = quiet(1);
        options.storedAtStart = 7;
        Line line(options);
        line.command(SendStored);
        line.command(SendStored); // still busy: ignored
        const auto stored = line.run(1000);
        QCOMPARE(stored.size(), std::size_t(7));
        for (std::size_t i = 0; i < stored.size(); ++i) {
            QCOMPARE(stored[i].source, 0);
            QCOMPARE(stored[i].kind, 0);
            QVERIFY(stored[i].recallActive);
            QCOMPARE(stored[i].recallLocation, int(i + 1));
        }
        QVERIFY(line.run(1000).empty());
    }

    void lineNoiseIsDropped()
    {
        Hx402rInstrument::Options options = quiet(1000);
        options.noiseRate = 0.2;
        Line line(options);
        line.command(StartStream);
        const auto readings = line.run(30'000);
        QVERIFY(line.decoder.droppedFrames() > 0);
        QVERIFY2(readings.size() > 300 && readings.size() < 470, qPrintable(QString::number(readings.size())));
    }
};

QTEST_GUILESS_MAIN(TestInstrument)
#include "tst_instrument.moc"
