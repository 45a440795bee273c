#include "simclock.h"

#include <thread>

SimClock::SimClock()
    : realBase(Steady::now())
{
}

std::int64_t SimClock::nowUs() const
{
    if (manual)
        return simBaseUs;
    const auto realUs =
        std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - realBase).count();
    return simBaseUs + static_cast<std::int64_t>(static_cast<double>(realUs) * scale);
}

void SimClock::rebase()
{
    simBaseUs = nowUs();
    realBase = Steady::now();
}

void SimClock::setScale(double factor)
{
    rebase();
    scale = factor;
}

void SimClock::setManual(bool on)
{
    rebase();
    manual = on;
}

void SimClock::advanceUs(std::int64_t us)
{
    if (manual && us > 0)
        simBaseUs += us;
}

void SimClock::waitUs(std::int64_t us)
{
    if (us <= 0)
        return;
    if (manual)
        simBaseUs += us;
    else
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(static_cast<double>(us) / scale)));
}

void SimClock::reset()
{
    rebase();
    scale = 1.0;
    manual = false;
}
