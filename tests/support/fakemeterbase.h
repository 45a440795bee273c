#pragma once

#include "ifakemeter.h"

#include <idmm.h>
#include <imydmm.h>

#include <QObject>

// A meter plug-in double that logs every call and opens or refuses on demand.
class FakeMeterBase : public QObject, public IDmm, public IMyDmm, public IFakeMeter
{
    Q_OBJECT
    Q_INTERFACES(IDmm IMyDmm IFakeMeter)

public:
    explicit FakeMeterBase(const QString &name);

    QObject *object() override { return this; }
    bool open(ISerialDevice *device) override;
    void close() override;
    bool isOpen() override;

    bool skipRepeat() override;
    void setSkipRepeat(bool skip) override;
    int sampleRate() override;
    void setSampleRate(int milliseconds) override;
    int samplePoints() override;
    void setSamplePoints(int points) override;
    bool infinite() override;
    void setInfinite(bool infinite) override;

    QStringList calls() const override { return m_calls; }
    void clearCalls() override { m_calls.clear(); }
    void setOpenResult(bool result) override { m_openResult = result; }
    void deliver(DmmData *record) override;

Q_SIGNALS:
    void opened();
    void closed();
    void message(QString text);
    void display(DmmData *data);

private:
    void log(const QString &call) { m_calls.append(call); }

    QStringList m_calls;
    bool m_openResult = true;
    bool m_open = false;
    bool m_skipRepeat = false;
    int m_sampleRate = 0;
    int m_samplePoints = 100;
    bool m_infinite = false;
};
