/*
 * Carries one reading from the producer to its consumers as a passive record. The setters only
 * store what they are given: they check nothing, derive nothing and emit no signal, so the
 * producer alone has to keep related fields consistent and meet the minimum list lengths before
 * handing the record over.
 */
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

// One indication of the instrument with its digits.
struct FunctionState
{
    // For the store and load states this flag must be tested before indexing values; the timing
    // and compare minimums hold whatever the flag says.
    bool active = false;
    QVariantList values;
};

// One decoded reading of the instrument. The producer fills it through the
// setters before it hands the record over; consumers only read it.
//
// Producer invariants: timingState has at least 2 values and compareState at
// least 5; storeState and loadState have at least 3 while active.
class DmmData : public QObject
{
    Q_OBJECT

public:
    // A fresh record does not meet the invariants yet: its state lists are empty, so at least the
    // timing and compare states must be set. It also has no parent, so whoever holds it must
    // delete it.
    DmmData() = default;

    QDateTime timestamp() const { return m_timestamp; }
    double value() const { return m_value; }
    QString valueText() const { return m_valueText; }
    int unitExponent() const { return m_unitExponent; }
    QString unitPrefix() const { return m_unitPrefix; }
    int setVoltage() const { return m_setVoltage; }
    int outputVoltage() const { return m_outputVoltage; }
    int source() const { return m_source; }
    QDateTime meterDateTime() const { return m_meterDateTime; }
    // The four state getters return references into the record, which must not be used after it is
    // deleted.
    const FunctionState &storeState() const { return m_storeState; }
    const FunctionState &loadState() const { return m_loadState; }
    const FunctionState &timingState() const { return m_timingState; }
    const FunctionState &compareState() const { return m_compareState; }
    int absorptionRatio() const { return m_absorptionRatio; }
    int polarizationIndex() const { return m_polarizationIndex; }
    QString currentPrefix() const { return m_currentPrefix; }
    double testCurrent() const { return m_testCurrent; }
    int mode() const { return m_mode; }
    bool isDc() const { return m_isDc; }

    void setTimestamp(const QDateTime &v) { m_timestamp = v; }
    void setValue(double v) { m_value = v; }
    // Independent of setValue(): changing the number does not update the text, nor the reverse.
    void setValueText(const QString &v) { m_valueText = v; }
    void setUnitExponent(int v) { m_unitExponent = v; }
    void setUnitPrefix(const QString &v) { m_unitPrefix = v; }
    void setSetVoltage(int v) { m_setVoltage = v; }
    void setOutputVoltage(int v) { m_outputVoltage = v; }
    void setSource(int v) { m_source = v; }
    void setMeterDateTime(const QDateTime &v) { m_meterDateTime = v; }
    // Stores a copy, so later changes to the caller's state do not reach the record.
    void setStoreState(const FunctionState &v) { m_storeState = v; }
    void setLoadState(const FunctionState &v) { m_loadState = v; }
    void setTimingState(const FunctionState &v) { m_timingState = v; }
    void setCompareState(const FunctionState &v) { m_compareState = v; }
    void setAbsorptionRatio(int v) { m_absorptionRatio = v; }
    void setPolarizationIndex(int v) { m_polarizationIndex = v; }
    void setCurrentPrefix(const QString &v) { m_currentPrefix = v; }
    void setTestCurrent(double v) { m_testCurrent = v; }
    void setMode(int v) { m_mode = v; }
    void setIsDc(bool v) { m_isDc = v; }

private:
    // Both date-times start out null, so isValid() is false until they are set.
    QDateTime m_timestamp;
    double m_value = 0.0;
    QString m_valueText;
    int m_unitExponent = 0;
    QString m_unitPrefix;
    int m_setVoltage = 0;
    int m_outputVoltage = 0;
    int m_source = 0;
    QDateTime m_meterDateTime;
    FunctionState m_storeState;
    FunctionState m_loadState;
    FunctionState m_timingState;
    FunctionState m_compareState;
    int m_absorptionRatio = 0;
    int m_polarizationIndex = 0;
    QString m_currentPrefix;
    double m_testCurrent = 0.0;
    int m_mode = 0;
    bool m_isDc = false;
};
