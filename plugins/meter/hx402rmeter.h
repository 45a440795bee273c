#pragma once

#include "framedecoder.h"
#include "recordmaker.h"
#include "samplegate.h"

#include <idmm.h>
#include <imydmm.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class DmmData;
class QByteArray;

// The HX402R meter plug-in: talks to the instrument over the bridge device
// with the link protocol of hx402rprotocol.h, turns its byte stream into
// DmmData records and holds the acquisition settings.
//
// On open it asks the instrument for its stored readings and then for live
// readings. Live readings are thinned to sampleRate(); stored ones all pass.
// The connection ends with close() or when the device reports closed() or
// removed(), or its object is destroyed.
class Hx402rMeter : public QObject, public IDmm, public IMyDmm
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.quarvel.Hx402rMeterInf")
    Q_INTERFACES(IDmm IMyDmm)

public:
    // Acquisition defaults, suited to a ten-minute polarization-index test:
    // one reading a second, room for an hour of them, repeats kept.
    static constexpr int DefaultSampleRate = 1000;
    static constexpr int DefaultSamplePoints = 3600;

    explicit Hx402rMeter(QObject *parent = nullptr);
    ~Hx402rMeter() override;

    // IDmm
    QObject *object() override { return this; }
    bool open(ISerialDevice *device) override;
    void close() override;
    bool isOpen() override;

    // IMyDmm
    bool skipRepeat() override { return m_skipRepeat; }
    void setSkipRepeat(bool skip) override { m_skipRepeat = skip; }
    int sampleRate() override { return m_sampleRate; }
    void setSampleRate(int milliseconds) override { m_sampleRate = milliseconds; }
    int samplePoints() override { return m_samplePoints; }
    void setSamplePoints(int points) override { m_samplePoints = points; }
    bool infinite() override { return m_infinite; }
    void setInfinite(bool infinite) override { m_infinite = infinite; }

Q_SIGNALS:
    void opened();
    void closed();
    void message(QString text);
    void display(DmmData *data);

private Q_SLOTS:
    void slotRead(const QByteArray &data);
    void slotDeviceGone();

private:
    void sendCommand(std::uint8_t type);
    void handle(const hx402r::Message &message);
    // Forgets the device without touching it and emits closed().
    void endConnection();

    ISerialDevice *m_device = nullptr;
    // Null once the device's object is destroyed: it is not touched then.
    QPointer<QObject> m_deviceObject;
    hx402r::FrameDecoder m_decoder;
    SampleGate m_gate;
    RecordMaker m_records;
    QElapsedTimer m_clock;
    bool m_skipRepeat = false;
    int m_sampleRate = DefaultSampleRate;
    int m_samplePoints = DefaultSamplePoints;
    bool m_infinite = false;
};
