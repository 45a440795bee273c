#include "instrumentscenario.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

enum class Kind { Insulation, Ac, Dc, ReversedDc, Browse };

struct Phase
{
    Kind kind;
    int seconds;
    int setVoltage;
    double endMohm; // resistance the insulation settles at
    int limitDigits; // comparator limit, 0 = comparator off
    int limitUnit;
    bool timed;
};

const Phase Programme[] = {
    {Kind::Insulation, 65, 500, 900.0, 100, 0, false},
    {Kind::Ac, 20, 0, 0, 0, 0, false},
    {Kind::Insulation, 30, 100, 0.08, 100, 0, false},
    {Kind::Browse, 10, 0, 0, 0, 0, false},
    {Kind::Insulation, 60, 5000, 2e7, 500, 1, false},
    {Kind::ReversedDc, 10, 0, 0, 0, 0, false},
    {Kind::Insulation, 630, 1000, 6000.0, 500, 0, true},
    {Kind::Dc, 20, 0, 0, 0, 0, false},
    {Kind::Insulation, 75, 2500, 12000.0, 0, 0, false},
    {Kind::Insulation, 65, 250, 200.0, 100, 0, false},
};

constexpr double RampSeconds = 3.0;
constexpr int StoreSeconds = 3;
constexpr int BrowseSecondsEach = 2;

double resistanceMohm(const Phase &p, double t)
{
    return p.endMohm * (1.0 - 0.6 * std::exp(-t / 200.0));
}

struct Shown
{
    std::int32_t digits;
    int exp;
    std::string text;
};

// v with four significant digits, as the instrument's display shows it.
Shown shown(double v)
{
    if (v == 0.0)
        return {0, 0, "0"};
    int exp = int(std::floor(std::log10(std::fabs(v)))) - 3;
    double digits = std::round(v / std::pow(10.0, exp));
    if (std::fabs(digits) >= 10000.0) {
        ++exp;
        digits = std::round(v / std::pow(10.0, exp));
    }
    const auto d = std::int32_t(digits);
    std::string text = std::to_string(std::abs(d));
    if (exp < 0) {
        const std::size_t decimals = std::size_t(-exp);
        if (text.size() <= decimals)
            text.insert(0, decimals - text.size() + 1, '0');
        text.insert(text.size() - decimals, ".");
    } else {
        text.append(std::size_t(exp), '0');
    }
    return {d, exp, (d < 0 ? "-" : "") + text};
}

// The current in amperes, as digits in the largest prefix that keeps it >= 1.
void setCurrent(hx402r::Measurement &m, double amperes)
{
    static const struct { char prefix; double scale; } Prefixes[] = {{'m', 1e3}, {'u', 1e6}, {'n', 1e9}, {'p', 1e12}};
    for (const auto &p : Prefixes) {
        // No current during the first instant of the ramp shows as 0 uA.
        if (amperes * p.scale >= 1.0 || p.prefix == 'p' || (amperes == 0.0 && p.prefix == 'u')) {
            const Shown s = shown(amperes * p.scale);
            m.currentDigits = s.digits;
            m.currentExp = s.exp;
            m.currentPrefix = p.prefix;
            return;
        }
    }
}

void setResistance(hx402r::Measurement &m, double mohm)
{
    if (mohm > InstrumentScenario::RangeTopMohm) {
        setResistance(m, InstrumentScenario::RangeTopMohm);
        m.text = InstrumentScenario::OverRangeText;
        return;
    }
    int unitExponent = mohm < 1.0 ? -1 : mohm < 1e3 ? 0 : mohm < 1e6 ? 1 : 2;
    const Shown s = shown(mohm / std::pow(1000.0, unitExponent));
    m.valueDigits = s.digits;
    m.valueExp = s.exp;
    m.text = s.text;
    m.unitExponent = unitExponent;
}

void insulation(hx402r::Measurement &m, const Phase &p, double t)
{
    m.kind = 0;
    m.setVoltage = p.setVoltage;
    const bool ramping = t < RampSeconds;
    m.outputVoltage = ramping ? int(p.setVoltage * t / RampSeconds) : p.setVoltage + p.setVoltage / 100;
    const double mohm = resistanceMohm(p, t);
    setResistance(m, mohm);
    setCurrent(m, m.outputVoltage / (mohm * 1e6));
    m.timerActive = p.timed;
    m.timerMinutes = int(t) / 60;
    m.timerSeconds = int(t) % 60;
    m.comparatorActive = p.limitDigits > 0;
    m.limitDigits = p.limitDigits;
    m.limitUnit = p.limitUnit;
    if (!m.comparatorActive)
        m.verdict = 3;
    else if (ramping)
        m.verdict = 0;
    else
        m.verdict = mohm >= p.limitDigits * (p.limitUnit == 1 ? 1000.0 : 1.0) ? 1 : 2;
    if (t >= 60.0)
        m.absorptionRatio = int(std::lround(100.0 * resistanceMohm(p, 60) / resistanceMohm(p, 30)));
    if (t >= 600.0)
        m.polarizationIndex = int(std::lround(100.0 * resistanceMohm(p, 600) / resistanceMohm(p, 60)));
}

void voltage(hx402r::Measurement &m, Kind kind, double t)
{
    m.kind = 1;
    m.dc = kind != Kind::Ac;
    const double battery = 24.0 + 0.35 * std::sin(t / 3.0);
    const double v = kind == Kind::Ac ? 230.0 + 2.5 * std::sin(t / 4.0) + 0.4 * std::sin(t * 1.7)
        : kind == Kind::Dc            ? battery
                                      : -battery;
    const Shown s = shown(v);
    m.valueDigits = s.digits;
    m.valueExp = s.exp;
    m.text = s.text;
}

} // namespace

InstrumentScenario::InstrumentScenario(std::time_t powerOn)
    : m_powerOn(powerOn)
{
}

std::int64_t InstrumentScenario::cycleMs()
{
    std::int64_t total = 0;
    for (const Phase &p : Programme)
        total += p.seconds * 1000;
    return total;
}

InstrumentScenario::Moment InstrumentScenario::at(std::int64_t instrumentMs) const
{
    Moment moment;
    const std::int64_t cycle = cycleMs();
    std::int64_t intoCycle = instrumentMs % cycle;
    moment.phaseNumber = instrumentMs / cycle * std::int64_t(std::size(Programme));
    const Phase *phase = Programme;
    while (intoCycle >= phase->seconds * 1000) {
        intoCycle -= phase->seconds * 1000;
        ++phase;
        ++moment.phaseNumber;
    }
    const double t = intoCycle / 1000.0;
    hx402r::Measurement &m = moment.measurement;
    m.source = 1;
    m.meterTime = meterTime(instrumentMs);
    switch (phase->kind) {
    case Kind::Insulation:
        insulation(m, *phase, t);
        moment.storing = t >= phase->seconds - StoreSeconds;
        break;
    case Kind::Ac:
    case Kind::Dc:
    case Kind::ReversedDc:
        voltage(m, phase->kind, t);
        break;
    case Kind::Browse:
        moment.browseStep = int(t) / BrowseSecondsEach;
        break;
    }
    return moment;
}

hx402r::DateTime InstrumentScenario::meterTime(std::int64_t instrumentMs) const
{
    const std::time_t when = m_powerOn + std::time_t(instrumentMs >= 0 ? instrumentMs / 1000 : -((999 - instrumentMs) / 1000));
    std::tm local{};
    localtime_r(&when, &local);
    hx402r::DateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    // The instrument's calendar covers 2000 to 2099.
    if (t.year < 2000 || t.year > 2099) {
        t.year = std::clamp(t.year, 2000, 2099);
        t.day = std::min(t.day, 28);
    }
    return t;
}
