#include "fakemeterbase.h"

#include <dmmdata.h>

FakeMeterBase::FakeMeterBase(const QString &name)
{
    setObjectName(name);
}

bool FakeMeterBase::open(ISerialDevice *)
{
    log(QStringLiteral("open"));
    if (!m_openResult || m_open)
        return false;
    m_open = true;
    Q_EMIT opened();
    return true;
}

void FakeMeterBase::close()
{
    log(QStringLiteral("close"));
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT closed();
}

bool FakeMeterBase::isOpen() { return m_open; }

bool FakeMeterBase::skipRepeat() { log(QStringLiteral("skipRepeat")); return m_skipRepeat; }
void FakeMeterBase::setSkipRepeat(bool skip)
{
    log(QStringLiteral("setSkipRepeat(%1)").arg(skip));
    m_skipRepeat = skip;
}
int FakeMeterBase::sampleRate() { log(QStringLiteral("sampleRate")); return m_sampleRate; }
void FakeMeterBase::setSampleRate(int milliseconds)
{
    log(QStringLiteral("setSampleRate(%1)").arg(milliseconds));
    m_sampleRate = milliseconds;
}
int FakeMeterBase::samplePoints() { log(QStringLiteral("samplePoints")); return m_samplePoints; }
void FakeMeterBase::setSamplePoints(int points)
{
    log(QStringLiteral("setSamplePoints(%1)").arg(points));
    m_samplePoints = points;
}
bool FakeMeterBase::infinite() { log(QStringLiteral("infinite")); return m_infinite; }
void FakeMeterBase::setInfinite(bool infinite)
{
    log(QStringLiteral("setInfinite(%1)").arg(infinite));
    m_infinite = infinite;
}

void FakeMeterBase::deliver(DmmData *record)
{
    Q_EMIT display(record);
}
