#include "serialdev.h"

SerialDev::SerialDev(QObject *parent)
    : QObject(parent)
{
}

bool SerialDev::open()
{
    setOpen(true);
    Q_EMIT opened();
    return true;
}

void SerialDev::close()
{
    if (isOpen()) {
        setOpen(false);
        Q_EMIT closed();
    }
}

bool SerialDev::isOpen()
{
    return deviceOpen;
}

void SerialDev::setOpen(bool open)
{
    if (deviceOpen != open)
        deviceOpen = open;
}
