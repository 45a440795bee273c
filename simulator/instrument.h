#pragma once

#include "bytesource.h"
#include "instrumentscenario.h"

#include <framedecoder.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The simulated HX402R at the far end of the bridge. It speaks the link
// protocol of hx402rprotocol.h: after StartStream it sends a live reading of
// its programme (instrumentscenario.h) every 500 ms of its own clock, as far
// as the line carries them: at a tick while the line is still sending the
// reading before, none is made, so readings are spread over the line's time;
// StopStream ends that; SendStored sends its memory (source 0) from the
// location asked for on, oldest first, and then StoredEnd with the number of
// readings in memory. Each insulation test stores its final reading in the
// memory (up to 999), and so does the store key (store()); for three seconds
// after a store the live readings of that test show the store indication.
//
// Its clock starts at the first call and runs timeScale times faster than
// the caller's, so a ten-minute test can pass in seconds. A share noiseRate
// of the frames it sends is spoilt as line noise: a flipped byte or a burst
// of stray bytes before the frame.
class Hx402rInstrument : public ByteSource
{
public:
    struct Options
    {
        double timeScale = 1.0;
        double noiseRate = 0.01;
        unsigned seed = 1;
        std::time_t powerOn = std::time(nullptr);
        // Readings already in memory at power-on, made the day before.
        int storedAtStart = 5;
    };

    explicit Hx402rInstrument(const Options &options);

    std::string take(std::size_t maxBytes, std::int64_t nowMs) override;
    void receive(const std::uint8_t *data, std::size_t size, std::int64_t nowMs) override;
    // Stores the resistance reading shown at nowMs; false for a voltage
    // reading, while browsing the memory and when the memory is full.
    bool store(std::int64_t nowMs) override;

    int storedReadings() const override { return int(m_memory.size()); }
    std::int64_t sentReadings() const override { return m_sentReadings; }

    static constexpr std::size_t MemorySize = hx402r::MemorySize;
    static constexpr int LivePeriodMs = 500;
    static constexpr int StoreShownMs = 3000;

private:
    std::int64_t instrumentMs(std::int64_t nowMs);
    void sendLiveReading(std::int64_t atMs);
    void sendStored(int firstLocation);
    void keep(hx402r::Measurement measurement);
    // The live readings of that test show the store indication for a while.
    void showStore(const InstrumentScenario::Moment &moment, std::int64_t atInstrumentMs);
    void send(const hx402r::Measurement &measurement);
    void send(std::vector<std::uint8_t> frame);

    Options m_options;
    InstrumentScenario m_scenario;
    hx402r::FrameDecoder m_commands;
    std::mt19937 m_random;
    std::vector<hx402r::Measurement> m_memory;
    std::string m_line; // bytes waiting to go out on the UART
    std::int64_t m_sentReadings = 0;
    bool m_started = false;
    std::int64_t m_startMs = 0;
    bool m_streaming = false;
    std::int64_t m_nextLiveMs = 0;
    std::optional<std::int64_t> m_lastTakeMs;
    std::int64_t m_lastStoredPhase = -1;
    std::int64_t m_storeShownPhase = -1;
    std::int64_t m_storeShownUntilMs = 0; // instrument time
};
