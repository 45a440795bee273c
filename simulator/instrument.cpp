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
        keep(m);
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
    // The line carried maxBytes, evenly, since the last take. A live reading
    // is made at a tick of the clock when the line has sent all that was
    // queued before it, and the ticks while it is busy make none: the
    // readings go out as the line frees up, spread over its time, and the
    // ones it cannot carry are never made, so nothing piles up.
    const std::int64_t since = std::min(m_lastTakeMs.value_or(nowMs), nowMs);
    const double msPerByte = maxBytes > 0 && nowMs > since ? double(nowMs - since) / double(maxBytes) : -1.0;
    while (m_streaming && nowMs >= m_nextLiveMs) {
        if (msPerByte < 0) { // no line time: nothing goes out
            m_nextLiveMs += ((nowMs - m_nextLiveMs) / period + 1) * period;
            break;
        }
        const double idleMs = double(since) + double(m_line.size()) * msPerByte;
        if (double(m_nextLiveMs) >= idleMs) {
            sendLiveReading(m_nextLiveMs);
            m_nextLiveMs += period;
        } else {
            m_nextLiveMs += std::int64_t(std::ceil((idleMs - double(m_nextLiveMs)) / double(period))) * period;
        }
    }
    m_lastTakeMs = nowMs;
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
        case hx402r::SendStored: {
            // Busy with an earlier request: a real instrument ignores this one.
            if (m_line.size() > hx402r::MaxFrameSize)
                break;
            const std::optional<int> first = hx402r::decodeStoredRequest(command.payload);
            if (first)
                sendStored(*first);
            break;
        }
        default:
            break;
        }
    }
}

bool Hx402rInstrument::store(std::int64_t nowMs)
{
    const std::int64_t at = instrumentMs(nowMs);
    const InstrumentScenario::Moment moment = m_scenario.at(at);
    if (moment.measurement.kind != 0 || moment.browseStep >= 0 || m_memory.size() >= MemorySize)
        return false;
    keep(moment.measurement);
    showStore(moment, at);
    return true;
}

void Hx402rInstrument::sendLiveReading(std::int64_t atMs)
{
    const std::int64_t at = instrumentMs(atMs);
    InstrumentScenario::Moment moment = m_scenario.at(at);
    if (moment.browseStep >= 0) {
        // Nothing to show with an empty memory.
        if (m_memory.empty())
            return;
        const int location = std::max(1, int(m_memory.size()) - moment.browseStep);
        hx402r::Measurement shown = m_memory[std::size_t(location - 1)];
        shown.source = 1;
        shown.recallActive = true;
        shown.recallLocation = location;
        send(shown);
        return;
    }
    if (moment.storing && m_lastStoredPhase != moment.phaseNumber && m_memory.size() < MemorySize) {
        m_lastStoredPhase = moment.phaseNumber;
        keep(moment.measurement);
        showStore(moment, at);
    }
    if (moment.phaseNumber == m_storeShownPhase && at < m_storeShownUntilMs) {
        moment.measurement.storeActive = true;
        moment.measurement.storeLocation = int(m_memory.size());
    }
    send(moment.measurement);
}

void Hx402rInstrument::sendStored(int firstLocation)
{
    for (std::size_t i = std::size_t(firstLocation - 1); i < m_memory.size(); ++i) {
        hx402r::Measurement m = m_memory[i];
        m.recallActive = true;
        m.recallLocation = int(i + 1);
        send(m);
    }
    send(hx402r::encodeFrame(hx402r::StoredEnd, hx402r::encodeStoredEnd(int(m_memory.size()))));
}

void Hx402rInstrument::keep(hx402r::Measurement measurement)
{
    measurement.source = 0;
    measurement.storeActive = false;
    m_memory.push_back(measurement);
}

void Hx402rInstrument::showStore(const InstrumentScenario::Moment &moment, std::int64_t atInstrumentMs)
{
    m_storeShownPhase = moment.phaseNumber;
    m_storeShownUntilMs = atInstrumentMs + StoreShownMs;
}

void Hx402rInstrument::send(const hx402r::Measurement &measurement)
{
    ++m_sentReadings;
    send(hx402r::encodeFrame(hx402r::Reading, hx402r::encodeMeasurement(measurement)));
}

void Hx402rInstrument::send(std::vector<std::uint8_t> frame)
{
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
