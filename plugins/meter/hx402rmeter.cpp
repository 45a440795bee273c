#include "hx402rmeter.h"

#include <dmmdata.h>
#include <isserialdevice.h>

Hx402rMeter::Hx402rMeter(QObject *parent)
    : QObject(parent)
{
}

Hx402rMeter::~Hx402rMeter()
{
    close();
}

bool Hx402rMeter::open(ISerialDevice *device)
{
    if (isOpen() || !device || !device->open())
        return false;
    m_device = device;
    Q_EMIT opened();
    return true;
}

void Hx402rMeter::close()
{
    if (!isOpen())
        return;
    ISerialDevice *device = m_device;
    m_device = nullptr;
    device->close();
    Q_EMIT closed();
}

bool Hx402rMeter::isOpen()
{
    return m_device != nullptr;
}
