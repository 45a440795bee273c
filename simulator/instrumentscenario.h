#pragma once

#include <hx402rprotocol.h>

#include <cstdint>
#include <ctime>

// What the simulated HX402R measures at a given moment of its own clock: a
// fixed programme of insulation tests and voltage readings, repeated for ever.
//
//   phase  what                        length  comparator   timer
//   1      insulation test at 500 V     65 s   100 MOhm     off
//   2      AC voltage (mains)           20 s
//   3      insulation test at 1000 V   630 s   500 MOhm     on
//   4      DC voltage (battery)         20 s
//   5      insulation test at 2500 V    75 s   off          off
//   6      insulation test at 250 V     65 s   100 MOhm     off
//
// (phase 6 fails its comparator for the first 36 s, then passes)
//
// An insulation test ramps its output to the set voltage over 3 s; the
// resistance then rises as absorption currents die away,
// R(t) = Rend * (1 - 0.6 * exp(-t / 200 s)), and the test current is the
// output voltage over R. The absorption ratio R(60 s)/R(30 s) shows from
// 60 s on and the polarization index R(600 s)/R(60 s) from 600 s on.
class InstrumentScenario
{
public:
    struct Moment
    {
        hx402r::Measurement measurement;
        // Counts the phases since the start; the same for one whole phase.
        std::int64_t phaseNumber = 0;
        // An insulation test in its last seconds, when the instrument stores.
        bool storing = false;
    };

    // powerOn is the wall-clock time (local) at instrument time 0.
    explicit InstrumentScenario(std::time_t powerOn);

    // The live reading at instrumentMs after power-on.
    Moment at(std::int64_t instrumentMs) const;

    // The instrument's own date and time at instrumentMs (also for
    // readings made before power-on, with a negative time).
    hx402r::DateTime meterTime(std::int64_t instrumentMs) const;

    static std::int64_t cycleMs();

private:
    std::time_t m_powerOn;
};
