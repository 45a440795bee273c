#include "uartbridge.h"

#include "deviceinfo.h"
#include "usbnotification.h"

#include <QApplication>

#include <cstring>

namespace {

constexpr int SerialBufferSize = 260;
constexpr int PathBufferSize = 512;
constexpr quint32 ReadChunk = 1024;
constexpr quint32 ReadTimeoutMs = 0;
constexpr quint32 WriteTimeoutMs = 500;

// The text of a vendor string buffer up to its first zero byte, never past
// its end: a string that fills the buffer has no terminating zero.
QString bufferText(const char *buffer, int size)
{
    return QString::fromUtf8(buffer, int(qstrnlen(buffer, uint(size))));
}

} // namespace

UartBridge::UartBridge(QObject *parent)
    : SerialDev(parent)
{
}

UartBridge::~UartBridge()
{
    // The read thread and the vendor handle refer to this object.
    close();
    delete notifier;
    if (library.isLoaded())
        library.unload();
    clearDevices();
}

void UartBridge::init(const QString &path)
{
    // Reloading the library under an open handle would strand it.
    if (isOpen())
        close();
    libraryPath = path;
    delete notifier;
    notifier = nullptr;
    if (library.isLoaded())
        library.unload();
    entryPoints.clear();
    loadLibrary();
    refreshDevices();

    // The notifier is a hidden window; without a widget application there is
    // no window to receive device notifications with.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    notifier = new USBNotification(this);
    notifier->hide();
    connect(notifier, SIGNAL(removed()), this, SLOT(slotUsbRemoved()), Qt::AutoConnection);
    connect(notifier, SIGNAL(arrival()), this, SLOT(slotUsbArrival()), Qt::AutoConnection);
}

bool UartBridge::loadLibrary()
{
    library.setFileName(libraryPath);
    if (!library.load()) {
        // QLibrary counts even a failed load as this object's; without this,
        // a later unload would drop a reference that another loader of the
        // same file holds, and unmap the library under it.
        library.unload();
        return false;
    }
    entryPoints.resolve(library);
    return true;
}

void UartBridge::clearDevices()
{
    qDeleteAll(devices);
    devices.clear();
    currentDevice = nullptr;
}

bool UartBridge::refreshDevices()
{
    if (isOpen())
        return false;
    clearDevices();

    const auto getNumDevices = entryPoints.get<HidUart::GetNumDevicesFn>(HidUart::GetNumDevices);
    const auto getString = entryPoints.get<HidUart::GetStringFn>(HidUart::GetString);
    if (!getNumDevices || !getString)
        return false;
    quint32 count = 0;
    if (getNumDevices(&count, HidUart::VendorId, HidUart::ProductId) != HidUart::Success)
        return false;

    char serial[SerialBufferSize];
    char path[PathBufferSize];
    for (quint32 number = 0; number < count; ++number) {
        // Cleared for each device, so a failed query cannot leave the
        // previous device's text behind.
        std::memset(serial, 0, sizeof serial);
        std::memset(path, 0, sizeof path);
        getString(number, HidUart::VendorId, HidUart::ProductId, serial, HidUart::SerialString);
        getString(number, HidUart::VendorId, HidUart::ProductId, path, HidUart::PathString);
        const QString serialText = bufferText(serial, SerialBufferSize);
        const QString pathText = bufferText(path, PathBufferSize);
        if (serialText.isEmpty() || pathText.isEmpty())
            continue;
        devices.append(new DeviceInfo{int(number), HidUart::VendorId, HidUart::ProductId,
                                      serialText, pathText});
    }
    if (!devices.isEmpty())
        currentDevice = devices.first();
    Q_EMIT usbRefreshed(devices.size());
    return true;
}

int UartBridge::deviceCount()
{
    return devices.size();
}

bool UartBridge::open()
{
    if (isOpen() || devices.isEmpty())
        return false;
    const auto openDevice = entryPoints.get<HidUart::OpenFn>(HidUart::Open);
    if (!openDevice)
        return false;
    DeviceInfo *first = devices.first();
    if (openDevice(&device, quint32(first->index), first->vid, first->pid) != HidUart::Success
        || !device) {
        device = nullptr;
        return false;
    }
    currentDevice = first;
    if (const auto configure = entryPoints.get<HidUart::SetUartConfigFn>(HidUart::SetUartConfig))
        configure(device, quint32(baudRate), dataBits, parity, stopBits, flowControl);
    if (const auto setTimeouts = entryPoints.get<HidUart::SetTimeoutsFn>(HidUart::SetTimeouts))
        setTimeouts(device, ReadTimeoutMs, WriteTimeoutMs);
    if (const auto flush = entryPoints.get<HidUart::FlushBuffersFn>(HidUart::FlushBuffers))
        flush(device, 1, 1);
    return SerialDev::open();
}

void UartBridge::close()
{
    if (isOpen() && device) {
        if (const auto closeDevice = entryPoints.get<HidUart::CloseFn>(HidUart::Close))
            closeDevice(device);
        device = nullptr;
    }
    currentDevice = nullptr;
    SerialDev::close();
}

int UartBridge::write(const QByteArray &data)
{
    const auto writeDevice = entryPoints.get<HidUart::WriteFn>(HidUart::Write);
    if (!isOpen() || !device || !writeDevice)
        return HidUart::InvalidDeviceObject;
    quint32 written = 0;
    return writeDevice(device, reinterpret_cast<quint8 *>(const_cast<char *>(data.constData())),
                       quint32(data.size()), &written);
}

void UartBridge::readData()
{
    const auto readDevice = entryPoints.get<HidUart::ReadFn>(HidUart::Read);
    if (!device || !readDevice)
        return;
    quint8 buffer[ReadChunk];
    quint32 count = 0;
    readDevice(device, buffer, ReadChunk, &count);
    if (count == 0)
        return;
    // A count beyond the buffer would read past it.
    count = qMin(count, ReadChunk);
    QMutexLocker locker(&mutex);
    // Filled in place rather than allocated at every read; a receiver that
    // kept the last one keeps it as it was.
    received.reserve(int(ReadChunk));
    received.resize(int(count));
    std::memcpy(received.data(), buffer, count);
    Q_EMIT read(received);
}

bool UartBridge::connectSignal(const char *signal, const QObject *receiver, const char *method,
                               bool connect)
{
    if (connect)
        return bool(QObject::connect(this, signal, receiver, method, Qt::AutoConnection));
    return QObject::disconnect(this, signal, receiver, method);
}

QString UartBridge::currentDevicePath() const
{
    return currentDevice ? currentDevice->path : QString();
}

QStringList UartBridge::unresolvedEntryPoints() const
{
    return entryPoints.missing();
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
