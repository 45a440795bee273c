#include "instrument.h"

#include <algorithm>
#include <cmath>

Hx402rInstrument::Hx402rInstrument(const Options &options)
    : m_options(options)
    , m_scenario(options.powerOn)
    , m_random(options.seed)
{
    if (!(m_options.timeScale > 0.0))
        m_options.timeScale = 1.0;
    // Yesterday's readings: a few tests at the usual voltages.
    static const int Voltages[] = {500, 1000, 250, 2500};
    for (int i = 0; i < m_options.storedAtStart && i < int(MemorySize); ++i) {
        // Moments inside the first insulation test of the programme.
        hx402r::Measurement m = m_scenario.at(20'000 + (i % 5) * 9'000).measurement;
        m.setVoltage = Voltages[i % 4];
        m.outputVoltage = m.setVoltage + m.setVoltage / 100;
        m.meterTime = m_scenario.meterTime(-86'400'000 + i * 300'000);
        store(m);
    }
}

std::int64_t Hx402rInstrument::instrumentMs(std::int64_t nowMs)
{
    if (!m_started) {
        m_started = true;
        m_startMs = nowMs;
    }
    return std::int64_t(std::llround(double(nowMs - m_startMs) * m_options.timeScale));
}

std::string Hx402rInstrument::take(std::size_t maxBytes, std::int64_t nowMs)
{
    instrumentMs(nowMs);
    const auto period = std::max<std::int64_t>(1, std::llround(LivePeriodMs / m_options.timeScale));
    while (m_streaming && nowMs >= m_nextLiveMs) {
        if (m_line.size() >= maxBytes) {
            // The line is busy until now: the readings it cannot carry are
            // never made, so nothing piles up.
            m_nextLiveMs += ((nowMs - m_nextLiveMs) / period + 1) * period;
            break;
        }
        sendLiveReading(m_nextLiveMs);
        m_nextLiveMs += period;
    }
    const std::size_t n = std::min(maxBytes, m_line.size());
    std::string out = m_line.substr(0, n);
    m_line.erase(0, n);
    return out;
}

void Hx402rInstrument::receive(const std::uint8_t *data, std::size_t size, std::int64_t nowMs)
{
    instrumentMs(nowMs);
    for (const hx402r::Message &command : m_commands.feed(data, size)) {
        switch (command.type) {
        case hx402r::StartStream:
            if (!m_streaming)
                m_nextLiveMs = nowMs;
            m_streaming = true;
            break;
        case hx402r::StopStream:
            m_streaming = false;
            break;
        case hx402r::SendStored:
            // Busy with an earlier request: a real instrument ignores this one.
            if (m_line.size() > hx402r::MaxFrameSize)
                break;
            for (std::size_t i = 0; i < m_memory.size(); ++i) {
                hx402r::Measurement m = m_memory[i];
                m.recallActive = true;
                m.recallLocation = int(i + 1);
                send(m);
            }
            break;
        default:
            break;
        }
    }
}

void Hx402rInstrument::sendLiveReading(std::int64_t atMs)
{
    InstrumentScenario::Moment moment = m_scenario.at(instrumentMs(atMs));
    if (moment.storing) {
        if (m_lastStoredPhase != moment.phaseNumber && m_memory.size() < MemorySize) {
            m_lastStoredPhase = moment.phaseNumber;
            store(moment.measurement);
        }
        if (m_lastStoredPhase == moment.phaseNumber) {
            moment.measurement.storeActive = true;
            moment.measurement.storeLocation = int(m_memory.size());
        }
    }
    send(moment.measurement);
}

void Hx402rInstrument::store(hx402r::Measurement measurement)
{
    measurement.source = 0;
    measurement.storeActive = false;
    m_memory.push_back(measurement);
}

void Hx402rInstrument::send(const hx402r::Measurement &measurement)
{
    std::vector<std::uint8_t> frame = hx402r::encodeFrame(hx402r::Reading, hx402r::encodeMeasurement(measurement));
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(m_random) < m_options.noiseRate) {
        std::uniform_int_distribution<int> byte(0, 255);
        if (chance(m_random) < 0.5) {
            frame[std::size_t(m_random() % frame.size())] ^= std::uint8_t(1 + m_random() % 255);
        } else {
            const int stray = 1 + int(m_random() % 8);
            for (int i = 0; i < stray; ++i)
                m_line.push_back(char(byte(m_random)));
        }
    }
    m_line.append(reinterpret_cast<const char *>(frame.data()), frame.size());
}
