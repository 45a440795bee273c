#pragma once

#include <QtPlugin>

class ISerialDevice;
class QObject;

// The meter plug-in's connection side. object() emits opened(), closed(),
// message(QString) and display(DmmData*); display() hands over ownership.
class IDmm
{
public:
    virtual QObject *object() = 0;
    virtual bool open(ISerialDevice *device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;

protected:
    ~IDmm() = default;
};

#define IDmm_iid "com.quarvel.IDmm"
Q_DECLARE_INTERFACE(IDmm, IDmm_iid)
