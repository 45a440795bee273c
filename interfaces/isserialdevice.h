#pragma once

#include <QtPlugin>

class QByteArray;
class QObject;

// A byte-stream device offered by the bridge plug-in. The object returned by
// object() emits opened(), closed() and read(QByteArray) for its users.
class ISerialDevice
{
public:
    virtual bool open() = 0;
    virtual void close() = 0;
    // Returns the vendor library's status code, 0 on success, 3 when not open.
    virtual int write(const QByteArray &data) = 0;
    virtual QObject *object() = 0;

protected:
    ~ISerialDevice() = default;
};

#define ISerialDevice_iid "com.quarvel.ISerialDevice"
Q_DECLARE_INTERFACE(ISerialDevice, ISerialDevice_iid)
