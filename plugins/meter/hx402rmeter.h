#pragma once

#include <idmm.h>
#include <imydmm.h>

#include <QObject>

class DmmData;

// The HX402R meter plug-in: talks to the instrument over the bridge device,
// turns its byte stream into DmmData records and holds the acquisition
// settings.
class Hx402rMeter : public QObject, public IDmm, public IMyDmm
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.quarvel.Hx402rMeterInf")
    Q_INTERFACES(IDmm IMyDmm)

public:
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

private:
    ISerialDevice *m_device = nullptr;
    bool m_skipRepeat = false;
    int m_sampleRate = 1000;
    int m_samplePoints = 1000;
    bool m_infinite = false;
};
