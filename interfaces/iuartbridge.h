#pragma once

#include <QtPlugin>

class QString;

// The bridge-specific side of the bridge plug-in: vendor library path, device
// list and its size. The object emits usbRefreshed(int) after each rebuild.
class IUartBridge
{
public:
    virtual void init(const QString &libraryPath) = 0;
    virtual bool refreshDevices() = 0;
    virtual int deviceCount() = 0;

protected:
    ~IUartBridge() = default;
};

#define IUartBridge_iid "com.quarvel.IUartBridge"
Q_DECLARE_INTERFACE(IUartBridge, IUartBridge_iid)
