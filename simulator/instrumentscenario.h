#pragma once

#include <hx402rprotocol.h>

#include <cstdint>
#include <ctime>

// What the simulated HX402R measures at a given moment of its own clock: a
// fixed programme of insulation tests, voltage readings and a look into its
// memory, repeated for ever.
//
//   phase  what                                  length  comparator   timer
//   1      insulation test at 500 V                65 s   100 MOhm     off
//   2      AC voltage (mains)                      20 s
//   3      insulation test at 100 V, damp cable    30 s   100 MOhm     off
//   4      browsing the memory                     10 s
//   5      insulation test at 5000 V               60 s   500 GOhm     off
//   6      DC voltage, leads reversed              10 s
//   7      insulation test at 1000 V              630 s   500 MOhm     on
//   8      DC voltage (battery)                    20 s
//   9      insulation test at 2500 V               75 s   off          off
//   10     insulation test at 250 V                65 s   100 MOhm     off
//
// Phase 3 reads tens of kOhm with a test current in mA, so its comparator
// fails throughout; phase 5 reads TOhm with a current in pA and goes over
// the range (above 10 TOhm the display shows "OL", the value is the range's
// top) after 37 s; phase 6 reads about -24 V; phase 10 fails its comparator
// for the first 36 s, then passes. While browsing (phase 4) the instrument
// shows its stored readings, newest first, two seconds each: the moment then
// only says which one (browseStep), the instrument fills in the reading.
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
        // Browsing the memory: -1, else 0 for the newest stored reading, 1
        // for the one before it, and so on.
        int browseStep = -1;
    };

    // The resistance above which the display shows OverRangeText.
    static constexpr double RangeTopMohm = 1e7;
    static constexpr const char *OverRangeText = "OL";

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
