#include <framedecoder.h>
#include <instrument.h>

#include <QDate>
#include <QMap>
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

        void command(std::uint8_t type, const std::vector<std::uint8_t> &payload = {})
        {
            const std::vector<std::uint8_t> frame = encodeFrame(type, payload);
            instrument.receive(frame.data(), frame.size(), nowMs);
        }

        // Polls for durationMs and returns the readings that decode; the
        // counts of StoredEnd messages go to storedEnds.
        std::vector<Measurement> run(std::int64_t durationMs)
        {
            std::vector<Measurement> readings;
            for (std::int64_t end = nowMs + durationMs; nowMs < end; nowMs += 100) {
                const std::string chunk = instrument.take(Budget, nowMs);
                largestChunk = std::max(largestChunk, chunk.size());
                for (const Message &m : decoder.feed(reinterpret_cast<const std::uint8_t *>(chunk.data()), chunk.size())) {
                    const auto reading = decodeMeasurement(m.payload);
                    const auto count = decodeStoredEnd(m.payload);
                    if (m.type == Reading && reading)
                        readings.push_back(*reading);
                    else if (m.type == StoredEnd && count)
                        storedEnds.push_back(*count);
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
        std::vector<int> storedEnds;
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

    // With the clock fifty times faster the line, not the clock, sets the
    // pace: a reading goes out each time the line is free again, every 3.5 s
    // of the instrument's clock (a frame's 61 ms on the line is 3.1 s, the
    // next tick of 500 ms comes after it), not in bunches where the bridge
    // reads, every 100 ms (5 s of the clock).
    void readingsSpreadOverTheLine()
    {
        Line line(quiet(50));
        line.command(StartStream);
        const auto readings = line.run(InstrumentScenario::cycleMs() / 50);
        QVERIFY(readings.size() > 250);
        const auto seconds = [](const Measurement &m) {
            return (m.meterTime.day * 24 + m.meterTime.hour) * 3600 + m.meterTime.minute * 60 + m.meterTime.second;
        };
        std::set<int> gaps;
        for (std::size_t i = 1; i < readings.size(); ++i) {
            if (!readings[i].recallActive && !readings[i - 1].recallActive)
                gaps.insert(seconds(readings[i]) - seconds(readings[i - 1]));
        }
        QCOMPARE(gaps, (std::set<int>{3, 4})); // 3.5 s, in whole seconds
    }

    static double amperes(const Measurement &m)
    {
        const double scale = m.currentPrefix == 'p' ? 1e-12 : m.currentPrefix == 'n' ? 1e-9
            : m.currentPrefix == 'u'                  ? 1e-6
            : m.currentPrefix == 'm'                  ? 1e-3
                                                      : 1.0;
        return m.current() * scale;
    }

    // One whole cycle of the programme: every kind of reading it has, and
    // the physics behind the insulation tests.
    void programme()
    {
        Line line(quiet(10));
        const int storedBefore = line.instrument.storedReadings();
        line.command(StartStream);
        const auto readings = line.run(InstrumentScenario::cycleMs() / 10);
        QVERIFY(readings.size() > 800);
        QCOMPARE(line.invalid, 0);
        QCOMPARE(line.instrument.storedReadings(), storedBefore + 6);

        std::set<int> voltages, unitExponents, recalled;
        std::set<char> currentPrefixes;
        bool ac = false, dc = false, negativeDc = false, store = false, overRange = false, pass250 = false,
             fail250 = false, failKohm = false, passGiga = false, invalidWhileRamping = false;
        const Measurement *previous = nullptr;
        for (const Measurement &m : readings) {
            QCOMPARE(m.source, 1);
            if (m.kind == 1) {
                QCOMPARE(std::stod(m.text), m.value()); // the number is what the display shows
                (m.dc ? dc : ac) = true;
                negativeDc = negativeDc || (m.dc && m.value() < 0);
                QVERIFY(m.dc ? std::fabs(std::fabs(m.value()) - 24) < 1 : std::fabs(m.value() - 230) < 5);
                previous = nullptr;
                continue;
            }
            if (m.recallActive) {
                // Browsing the memory: a stored reading, shown as it was kept.
                QVERIFY(!m.storeActive && m.recallLocation >= 1);
                recalled.insert(m.recallLocation);
                previous = nullptr;
                continue;
            }
            voltages.insert(m.setVoltage);
            unitExponents.insert(m.unitExponent);
            if (m.outputVoltage > 0)
                currentPrefixes.insert(m.currentPrefix);
            store = store || m.storeActive;
            if (m.text == InstrumentScenario::OverRangeText) {
                overRange = true;
                QCOMPARE(megohms(m), InstrumentScenario::RangeTopMohm);
            } else {
                QCOMPARE(std::stod(m.text), m.value());
                QVERIFY(megohms(m) <= InstrumentScenario::RangeTopMohm);
            }
            if (previous && previous->setVoltage == m.setVoltage)
                QVERIFY(megohms(m) >= megohms(*previous)); // insulation charges up
            if (m.outputVoltage >= m.setVoltage && !overRange) {
                QVERIFY(std::fabs(amperes(m) * megohms(m) * 1e6 / m.outputVoltage - 1) < 0.01);
            } else if (m.comparatorActive && m.outputVoltage < m.setVoltage) {
                invalidWhileRamping = invalidWhileRamping || m.verdict == 0;
            }
            if (m.outputVoltage >= m.setVoltage) {
                pass250 = pass250 || (m.setVoltage == 250 && m.verdict == 1);
                fail250 = fail250 || (m.setVoltage == 250 && m.verdict == 2);
                failKohm = failKohm || (m.unitExponent == -1 && m.verdict == 2);
                passGiga = passGiga || (m.limitUnit == 1 && m.verdict == 1);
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
        QCOMPARE(voltages, (std::set<int>{100, 250, 500, 1000, 2500, 5000}));
        QCOMPARE(unitExponents, (std::set<int>{-1, 0, 1, 2}));
        QCOMPARE(currentPrefixes, (std::set<char>{'p', 'n', 'u', 'm'}));
        QVERIFY(recalled.size() >= 3);
        QVERIFY(ac && dc && negativeDc && store && overRange && pass250 && fail250 && failKohm && passGiga
                && invalidWhileRamping);
        QVERIFY(readings.back().meterTime.hour > readings.front().meterTime.hour
                || readings.back().meterTime.minute != readings.front().meterTime.minute);
    }

    // What the programme shows at a moment, in the manual's terms.
    static QString described(const InstrumentScenario::Moment &moment)
    {
        const Measurement &m = moment.measurement;
        if (moment.browseStep >= 0)
            return QStringLiteral("browsing");
        if (m.kind == 1)
            return m.dc ? (m.value() < 0 ? QStringLiteral("-DC") : QStringLiteral("DC")) : QStringLiteral("AC");
        QString text = QStringLiteral("%1 V").arg(m.setVoltage);
        if (m.comparatorActive)
            text += QStringLiteral(", limit %1 %2").arg(m.limitDigits).arg(m.limitUnit == 1 ? "G" : "M");
        if (m.timerActive)
            text += QStringLiteral(", timed");
        return text;
    }

    // The programme's steps in the manual's order and lengths, a round of
    // about 16 minutes, over and over.
    void programmeSteps_data()
    {
        QTest::addColumn<int>("start"); // seconds into the round
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shows");
        const std::pair<int, const char *> steps[] = {
            {65, "500 V, limit 100 M"}, {20, "AC"}, {30, "100 V, limit 100 M"}, {10, "browsing"},
            {60, "5000 V, limit 500 G"}, {10, "-DC"}, {630, "1000 V, limit 500 M, timed"}, {20, "DC"},
            {75, "2500 V"}, {65, "250 V, limit 100 M"}};
        int start = 0;
        for (const auto &step : steps) {
            QTest::addRow("%d s: %s", start, step.second) << start << step.first << QString::fromLatin1(step.second);
            start += step.first;
        }
    }

    void programmeSteps()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, shows);
        QCOMPARE(InstrumentScenario::cycleMs(), std::int64_t(985'000));
        const InstrumentScenario scenario(1'767'225'600);
        for (const std::int64_t round : {0, 3}) {
            const std::int64_t at = round * InstrumentScenario::cycleMs() + start * 1000;
            const auto first = scenario.at(at);
            const auto last = scenario.at(at + length * 1000 - 1);
            QCOMPARE(described(first), shows);
            QCOMPARE(described(last), shows);
            QCOMPARE(last.phaseNumber, first.phaseNumber);
            QCOMPARE(scenario.at(at + length * 1000).phaseNumber, first.phaseNumber + 1);
        }
    }

    // The moments the manual names within the steps: the ramp with its
    // Invalid verdict, the absorption ratio from 60 s, the polarization index
    // from 600 s, over the range after 37 s at 5000 V, Fail for the first 36 s
    // at 250 V, the store in each test's last 3 seconds.
    void programmeMoments_data()
    {
        QTest::addColumn<double>("second"); // into the round
        QTest::addColumn<QString>("shows");
        const auto row = [](double second, const char *shows) {
            QTest::addRow("%.1f s: %s", second, shows) << second << QString::fromLatin1(shows);
        };
        row(1.5, "ramping, Invalid");
        row(3.5, "Pass");
        row(59.5, "no absorption ratio");
        row(60.5, "absorption ratio");
        row(61.5, "not storing");
        row(62.5, "storing");
        row(100.5, "Fail"); // 100 V on the damp cable
        row(125 + 35.5, "in range");
        row(125 + 37.5, "OL");
        row(195 + 599.5, "no polarization index");
        row(195 + 600.5, "polarization index");
        row(920 + 35.5, "Fail");
        row(920 + 36.5, "Pass");
        row(984.5, "storing");
    }

    void programmeMoments()
    {
        QFETCH(double, second);
        QFETCH(QString, shows);
        const auto moment = InstrumentScenario(1'767'225'600).at(std::int64_t(second * 1000));
        const Measurement &m = moment.measurement;
        const QMap<QString, bool> facts{
            {"ramping, Invalid", m.outputVoltage < m.setVoltage && m.verdict == 0},
            {"Pass", m.verdict == 1},
            {"Fail", m.verdict == 2},
            {"absorption ratio", m.absorptionRatio != 0},
            {"no absorption ratio", m.absorptionRatio == 0},
            {"polarization index", m.polarizationIndex != 0},
            {"no polarization index", m.polarizationIndex == 0},
            {"OL", m.text == InstrumentScenario::OverRangeText && m.unitExponent == 2},
            {"in range", m.text != InstrumentScenario::OverRangeText && m.unitExponent == 2},
            {"storing", moment.storing},
            {"not storing", !moment.storing}};
        QVERIFY(facts.contains(shows));
        QVERIFY2(facts.value(shows), qPrintable(described(moment) + QStringLiteral(", text ")
                                                + QString::fromStdString(m.text)));
    }

    void sendsItsMemory_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("answers"); // a request made while busy sending is ignored
        QTest::newRow("all") << QByteArray() << 1 << 7 << 1;
        QTest::newRow("from location 5") << QByteArray("\x05\x00", 2) << 5 << 3 << 1;
        QTest::newRow("from past the end") << QByteArray("\x08\x00", 2) << 8 << 0 << 2;
        QTest::newRow("location 0 is no request") << QByteArray("\x00\x00", 2) << 0 << 0 << 0;
        QTest::newRow("a one-byte payload is no request") << QByteArray("\x01", 1) << 0 << 0 << 0;
    }

    void sendsItsMemory()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, first);
        QFETCH(int, sent);
        QFETCH(int, answers);
        Hx402rInstrument::Options options = quiet(1);
        options.storedAtStart = 7;
        Line line(options);
        const std::vector<std::uint8_t> payload(request.begin(), request.end());
        line.command(SendStored, payload);
        line.command(SendStored, payload);
        const auto stored = line.run(1000);
        QCOMPARE(int(stored.size()), sent);
        QCOMPARE(line.storedEnds, std::vector<int>(std::size_t(answers), 7));
        for (std::size_t i = 0; i < stored.size(); ++i) {
            QCOMPARE(stored[i].source, 0);
            QCOMPARE(stored[i].kind, 0);
            QVERIFY(stored[i].recallActive);
            QCOMPARE(stored[i].recallLocation, first + int(i));
        }
        QVERIFY(line.run(1000).empty());
    }

    // The store key keeps the resistance reading on show, and the next
    // transfer carries it.
    void storeKey()
    {
        Line line(quiet(1));
        line.command(StartStream);
        const auto live = line.run(1000);
        QVERIFY(!live.empty());
        QVERIFY(line.instrument.store(line.nowMs));
        QCOMPARE(line.instrument.storedReadings(), 6);
        const auto after = line.run(1000);
        QVERIFY(!after.empty() && after.front().storeActive);
        QCOMPARE(after.front().storeLocation, 6);
        line.command(StopStream);
        line.run(200);
        line.command(SendStored, encodeStoredRequest(6));
        const auto stored = line.run(1000);
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored.front().setVoltage, 500); // the first test of the programme
        QCOMPARE(stored.front().recallLocation, 6);

        // The AC phase of the programme: nothing to store.
        line.nowMs += 70'000;
        QVERIFY(!line.instrument.store(line.nowMs));
        QCOMPARE(line.instrument.storedReadings(), 6);
    }

    // While browsing (the programme's fourth phase, after the tests at 500 V
    // and 100 V have stored theirs) the instrument shows its memory newest
    // first, two seconds a reading, each as it was kept.
    void browsingShowsTheMemoryNewestFirst()
    {
        Line line(quiet(1));
        line.command(StartStream);
        line.run(115'000);
        QCOMPARE(line.instrument.storedReadings(), 7);
        const auto browsing = line.run(10'000);
        std::vector<int> order;
        std::vector<Measurement> shown;
        for (const Measurement &m : browsing) {
            QVERIFY(m.recallActive);
            QCOMPARE(m.source, 1);
            if (order.empty() || order.back() != m.recallLocation) {
                order.push_back(m.recallLocation);
                shown.push_back(m);
            }
        }
        QCOMPARE(order, (std::vector<int>{7, 6, 5, 4, 3}));
        QVERIFY(browsing.size() >= 15); // two seconds each, a reading every 500 ms

        line.command(StopStream);
        line.run(200);
        line.command(SendStored);
        const auto memory = line.run(2000);
        QCOMPARE(memory.size(), std::size_t(7));
        // Five readings of the day before, then the two of today's tests.
        const auto date = [](const Measurement &m) { return QDate(m.meterTime.year, m.meterTime.month, m.meterTime.day); };
        for (std::size_t i = 0; i < 5; ++i)
            QCOMPARE(date(memory[i]).addDays(1), date(memory[5]));
        QCOMPARE(date(memory[6]), date(memory[5]));
        for (Measurement m : shown) {
            m.source = 0;
            QVERIFY(encodeMeasurement(m) == encodeMeasurement(memory[std::size_t(m.recallLocation - 1)]));
        }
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
