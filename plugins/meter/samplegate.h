#pragma once

#include <cstdint>

// Thins live readings to the sample rate: a reading passes when at least the
// interval has gone by since the last one that passed (0 or less: all pass).
class SampleGate
{
public:
    bool admit(std::int64_t nowMs, int intervalMs);
    void reset() { m_hasPassed = false; }

private:
    bool m_hasPassed = false;
    std::int64_t m_lastPassedMs = 0;
};
