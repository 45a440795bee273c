/*
 * Supplies a filled-in Measurement and turns a Measurement into the bytes of a Reading frame,
 * ready to feed to code that takes a QByteArray.
 */
#pragma once

#include <hx402rprotocol.h>

#include <QByteArray>

// A live insulation reading with every field set to a distinct, valid value.
inline hx402r::Measurement sampleMeasurement()
{
    hx402r::Measurement m;
    m.kind = 0;
    m.source = 1;
    m.storeActive = true;
    m.timerActive = true;
    m.comparatorActive = true;
    // Text, digits and exponent state the same number, 1234 × 10^-2 = 12.34; change them together.
    m.text = "12.34";
    m.valueDigits = 1234;
    m.valueExp = -2;
    m.unitExponent = 1;
    m.setVoltage = 1000;
    m.outputVoltage = 1012;
    m.currentDigits = 815;
    m.currentExp = -1;
    m.currentPrefix = 'n';
    m.meterTime = {2024, 2, 29, 23, 59, 58};
    m.storeLocation = 407;
    m.recallLocation = 12;
    m.timerMinutes = 9;
    m.timerSeconds = 41;
    m.limitDigits = 50;
    m.limitUnit = 1;
    m.verdict = 1;
    m.absorptionRatio = 137;
    m.polarizationIndex = 212;
    return m;
}

inline QByteArray frameBytes(const hx402r::Measurement &m)
{
    const std::vector<std::uint8_t> frame = hx402r::encodeFrame(hx402r::Reading, hx402r::encodeMeasurement(m));
    // This constructor copies the bytes, so the result outlives the local vector.
    return QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size()));
}
