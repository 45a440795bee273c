/*
 * Measures from the last reading that passed, so rejected readings do not postpone the next one.
 */
#include "samplegate.h"

bool SampleGate::admit(std::int64_t nowMs, int intervalMs)
{
    if (m_hasPassed && intervalMs > 0 && nowMs - m_lastPassedMs < intervalMs)
        return false;
    m_hasPassed = true;
    m_lastPassedMs = nowMs;
    return true;
}
