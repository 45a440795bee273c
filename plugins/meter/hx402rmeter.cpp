#include "hx402rmeter.h"


#include <dmmdata.h>
#include <isserialdevice.h>

#include <QByteArray>
#include <QDateTime>

Hx402rMeter::Hx402rMeter(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
}

Hx402rMeter::~Hx402rMeter()
{
    close();
}

bool Hx402rMeter::open(ISerialDevice *device)
{
    if (isOpen() || !device || !device->object() || !device->open())
        return false;
    m_device = device;
    m_deviceObject = device->object();
    m_decoder.reset();
    m_gate.reset();
    // The bridge's signals are reached by signature: its classes are not ours.
    connect(m_deviceObject, SIGNAL(read(QByteArray)), this, SLOT(slotRead(QByteArray)));
    connect(m_deviceObject, SIGNAL(closed()), this, SLOT(slotDeviceGone()));
    connect(m_deviceObject, SIGNAL(removed()), this, SLOT(slotDeviceGone()));
    connect(m_deviceObject, &QObject::destroyed, this, &Hx402rMeter::slotDeviceGone);
    sendCommand(hx402r::SendStored);
    sendCommand(hx402r::StartStream);
    Q_EMIT opened();
    return true;
}

void Hx402rMeter::close()
{
    if (!isOpen())
        return;
    ISerialDevice *device = m_device;
    sendCommand(hx402r::StopStream);
    disconnect(m_deviceObject, nullptr, this, nullptr);
    m_device = nullptr;
    m_deviceObject = nullptr;
    device->close();
    Q_EMIT closed();
}

bool Hx402rMeter::isOpen()
{
    return m_device != nullptr;
}

void Hx402rMeter::slotRead(const QByteArray &data)
{
    const std::size_t droppedBefore = m_decoder.droppedFrames();
    const auto messages = m_decoder.feed(reinterpret_cast<const std::uint8_t *>(data.constData()), std::size_t(data.size()));
    if (m_decoder.droppedFrames() != droppedBefore)
        Q_EMIT message(tr("Dropped a corrupt frame."));
    for (const hx402r::Message &m : messages) {
        // The device may have been closed by a receiver of an earlier reading.
        if (!isOpen())
            return;
        handle(m);
    }
}

void Hx402rMeter::slotDeviceGone()
{
    if (isOpen())
        endConnection();
}

void Hx402rMeter::sendCommand(std::uint8_t type)
{
    const std::vector<std::uint8_t> frame = hx402r::encodeFrame(type);
    m_device->write(QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size())));
}

void Hx402rMeter::handle(const hx402r::Message &message)
{
    if (message.type != hx402r::Reading)
        return;
    const std::optional<hx402r::Measurement> measurement = hx402r::decodeMeasurement(message.payload);
    if (!measurement) {
        Q_EMIT this->message(tr("Dropped a reading with impossible fields."));
        return;
    }
    if (measurement->source == 1 && !m_gate.admit(m_clock.elapsed(), m_sampleRate))
        return;
    Q_EMIT display(m_records.make(*measurement, QDateTime::currentDateTime()));
}

void Hx402rMeter::endConnection()
{
    if (m_deviceObject) // null when the device's object is being destroyed
        disconnect(m_deviceObject, nullptr, this, nullptr);
    m_device = nullptr;
    m_deviceObject = nullptr;
    Q_EMIT closed();
}
