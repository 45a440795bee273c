#include "uartbridge.h"

namespace {
constexpr int InvalidDeviceObject = 3;
}

UartBridge::UartBridge(QObject *parent)
    : SerialDev(parent)
{
}

UartBridge::~UartBridge() = default;

bool UartBridge::open()
{
    return false;
}

void UartBridge::close()
{
    SerialDev::close();
}

int UartBridge::write(const QByteArray &data)
{
    Q_UNUSED(data)
    return InvalidDeviceObject;
}

void UartBridge::init(const QString &path)
{
    libraryPath = path;
    refreshDevices();
}

bool UartBridge::refreshDevices()
{
    if (isOpen())
        return false;
    Q_EMIT usbRefreshed(0);
    return true;
}

int UartBridge::deviceCount()
{
    return 0;
}

void UartBridge::readData() {}

bool UartBridge::connectSignal(const char *signal, const QObject *receiver, const char *method,
                               bool connect)
{
    if (connect)
        return bool(QObject::connect(this, signal, receiver, method, Qt::AutoConnection));
    return QObject::disconnect(this, signal, receiver, method);
}

void UartBridge::slotUsbRemoved()
{
    close();
    Q_EMIT removed();
}

void UartBridge::slotUsbArrival()
{
    Q_EMIT arrival();
}
