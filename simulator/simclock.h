#pragma once

#include <chrono>
#include <cstdint>

// The simulator's time in microseconds: the real clock, optionally running
// faster, or a manual clock that moves only when told. Switching keeps the
// time continuous.
class SimClock
{
public:
    SimClock();

    std::int64_t nowUs() const;
    void setScale(double factor);
    double scaleFactor() const { return scale; }
    void setManual(bool manual);
    void advanceUs(std::int64_t us);
    // Lets us of this clock's time pass: sleeps on the real clock, moves a
    // manual one on.
    void waitUs(std::int64_t us);
    void reset();

private:
    void rebase();

    using Steady = std::chrono::steady_clock;
    Steady::time_point realBase;
    std::int64_t simBaseUs = 0;
    double scale = 1.0;
    bool manual = false;
};
