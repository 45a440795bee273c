#pragma once

#include <QString>
#include <QtGlobal>

// One listed bridge device, as the vendor library enumerated it.
struct DeviceInfo
{
    int index = 0; // device number of the enumeration, 0-based
    quint16 vid = 0;
    quint16 pid = 0;
    QString serial;
    QString path; // matched against removal notifications
};
