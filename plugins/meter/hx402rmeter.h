#pragma once

#include "framedecoder.h"
#include "pcclock.h"
#include "recordmaker.h"
#include "replywatch.h"
#include "samplegate.h"
#include "storedledger.h"

#include <idmm.h>
#include <imydmm.h>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class DmmData;
class QByteArray;

// The HX402R meter plug-in: talks to the instrument over the bridge device
// with the link protocol of hx402rprotocol.h, turns its byte stream into
// DmmData records and holds the acquisition settings.
//
// On open it stops any stream an earlier connection left running, asks the
// instrument for the stored readings that this run has not delivered yet
// (StoredLedger), and asks for live readings only once that transfer has
// ended (StoredEnd with nothing more to ask, or the bounded retries gave up),
// so every stored reading comes before the first live one. Live readings are
// thinned to sampleRate(); stored ones all pass.
//
// The line to the instrument may lose or refuse a command. While open, a
// request that goes unanswered for a few seconds is made again, a bounded
// number of times (ReplyWatch), and message(QString) says so; close() tries
// StopStream more than once before it lets go of the device.
//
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
    // Silence after which a request is made again, and how often in a row.
    static constexpr int ReplyQuietMs = 3000;
    static constexpr int MaxRequestRetries = 3;
    // Transfers asked for again at once after StoredEnd, per connection.
    static constexpr int MaxStoredFollowUps = 3;
    static constexpr int StopStreamAttempts = 2;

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
    // The device's write status (0: sent).
    int sendCommand(std::uint8_t type, const std::vector<std::uint8_t> &payload = {});
    void askStored(int first);
    void handle(const hx402r::Message &message);
    void handleReading(const hx402r::Message &message);
    void handleStoredEnd(const hx402r::Message &message);
    // Asks for live readings, once a connection.
    void startStream();
    void checkReplies();
    // Forgets the device without touching it and emits closed().
    void endConnection();

    ISerialDevice *m_device = nullptr;
    // Null once the device's object is destroyed: it is not touched then.
    QPointer<QObject> m_deviceObject;
    hx402r::FrameDecoder m_decoder;
    SampleGate m_gate;
    RecordMaker m_records;
    PcClock m_pcClock;
    StoredLedger m_stored;
    ReplyWatch m_streamWatch{ReplyQuietMs, MaxRequestRetries};
    ReplyWatch m_storedWatch{ReplyQuietMs, MaxRequestRetries};
    int m_storedFollowUps = 0;
    bool m_streaming = false; // StartStream sent on this connection
    QTimer m_replyTimer;
    QElapsedTimer m_clock;
    bool m_skipRepeat = false;
    int m_sampleRate = DefaultSampleRate;
    int m_samplePoints = DefaultSamplePoints;
    bool m_infinite = false;
};
