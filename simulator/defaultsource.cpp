#include "defaultsource.h"

#include "instrument.h"

#include <cstdlib>

// The default bridge carries a simulated HX402R. MV_SIM_TIME_SCALE (a number
// above 0, default 1) makes its clock run that many times faster, so tests
// can pass a ten-minute insulation test in seconds.
std::unique_ptr<ByteSource> makeDefaultSource()
{
    Hx402rInstrument::Options options;
    if (const char *scale = std::getenv("MV_SIM_TIME_SCALE")) {
        char *end = nullptr;
        const double value = std::strtod(scale, &end);
        if (end != scale && value > 0.0)
            options.timeScale = value;
    }
    return std::make_unique<Hx402rInstrument>(options);
}
