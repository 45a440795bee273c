#include "hx402rmeter.h"

#include <dmmdata.h>
#include <isserialdevice.h>

#include <QByteArray>

Hx402rMeter::Hx402rMeter(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_replyTimer.setInterval(ReplyQuietMs / 6);
    connect(&m_replyTimer, &QTimer::timeout, this, &Hx402rMeter::checkReplies);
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
    // An instrument still streaming (a StopStream lost at the last
    // Disconnect, or a program that ended without one) starts afresh, so its
    // stored readings come first: live readings are asked for only once the
    // memory has been read through (or the instrument did not send it).
    sendCommand(hx402r::StopStream);
    m_streaming = false;
    m_storedFollowUps = 0;
    m_streamWatch.stop();
    askStored(m_stored.firstToAsk());
    m_storedWatch.start(m_clock.elapsed());
    m_replyTimer.start();
    Q_EMIT opened();
    return true;
}

void Hx402rMeter::close()
{
    if (!isOpen())
        return;
    ISerialDevice *device = m_device;
    m_replyTimer.stop();
    // Each try of a timed-out write blocks for the bridge's write time-out,
    // so the tries are few; the next open stops the stream in any case.
    bool stopped = false;
    for (int attempt = 0; attempt < StopStreamAttempts && !stopped; ++attempt)
        stopped = sendCommand(hx402r::StopStream) == 0;
    disconnect(m_deviceObject, nullptr, this, nullptr);
    m_device = nullptr;
    m_deviceObject = nullptr;
    device->close();
    if (!stopped)
        Q_EMIT message(tr("The instrument did not take the command to stop; the next Connect stops it first."));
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

int Hx402rMeter::sendCommand(std::uint8_t type, const std::vector<std::uint8_t> &payload)
{
    const std::vector<std::uint8_t> frame = hx402r::encodeFrame(type, payload);
    return m_device->write(QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size())));
}

void Hx402rMeter::askStored(int first)
{
    m_stored.asked(first);
    sendCommand(hx402r::SendStored, hx402r::encodeStoredRequest(first));
}

void Hx402rMeter::handle(const hx402r::Message &message)
{
    m_streamWatch.heard(m_clock.elapsed());
    if (message.type == hx402r::Reading)
        handleReading(message);
    else if (message.type == hx402r::StoredEnd)
        handleStoredEnd(message);
}

void Hx402rMeter::handleReading(const hx402r::Message &message)
{
    const std::optional<hx402r::Measurement> measurement = hx402r::decodeMeasurement(message.payload);
    if (!measurement) {
        Q_EMIT this->message(tr("Dropped a reading with impossible fields."));
        return;
    }
    if (measurement->source == 0) {
        if (m_storedWatch.waiting())
            m_storedWatch.heard(m_clock.elapsed());
        if (!m_stored.admit(message.payload, measurement->recallActive ? measurement->recallLocation : 0))
            return;
    } else if (!m_gate.admit(m_clock.elapsed(), m_sampleRate)) {
        return;
    }
    Q_EMIT display(m_records.make(*measurement, m_pcClock.now()));
}

void Hx402rMeter::handleStoredEnd(const hx402r::Message &message)
{
    const std::optional<int> count = hx402r::decodeStoredEnd(message.payload);
    if (!count || !m_storedWatch.waiting())
        return;
    m_storedWatch.stop();
    const int again = m_stored.finished(*count);
    if (again == 0) {
        startStream();
        return;
    }
    if (m_storedFollowUps == MaxStoredFollowUps) {
        Q_EMIT this->message(tr("Some stored readings did not arrive; Connect again to fetch them."));
        // A receiver of message() may have closed the connection.
        if (isOpen())
            startStream();
        return;
    }
    ++m_storedFollowUps;
    askStored(again);
    m_storedWatch.start(m_clock.elapsed());
}

void Hx402rMeter::startStream()
{
    if (m_streaming)
        return;
    m_streaming = true;
    sendCommand(hx402r::StartStream);
    m_streamWatch.start(m_clock.elapsed());
}

void Hx402rMeter::checkReplies()
{
    const std::int64_t now = m_clock.elapsed();
    constexpr int seconds = ReplyQuietMs / 1000;
    switch (m_streamWatch.poll(now)) {
    case ReplyWatch::Due::AskAgain:
        sendCommand(hx402r::StartStream);
        Q_EMIT message(tr("No reading from the instrument for %1 s: asked it again to send readings.").arg(seconds));
        break;
    case ReplyWatch::Due::GiveUp:
        Q_EMIT message(tr("The instrument does not answer; Disconnect and Connect to try again."));
        break;
    case ReplyWatch::Due::Nothing:
        break;
    }
    // A receiver of message() may have closed the connection.
    if (!isOpen())
        return;
    switch (m_storedWatch.poll(now)) {
    case ReplyWatch::Due::AskAgain:
        askStored(m_stored.firstToAsk());
        Q_EMIT message(tr("The stored readings stopped for %1 s: asked for them again.").arg(seconds));
        break;
    case ReplyWatch::Due::GiveUp:
        m_storedWatch.stop();
        Q_EMIT message(tr("The instrument does not send its stored readings; Connect again to fetch them."));
        if (isOpen())
            startStream();
        break;
    case ReplyWatch::Due::Nothing:
        break;
    }
}

void Hx402rMeter::endConnection()
{
    m_replyTimer.stop();
    if (m_deviceObject) // null when the device's object is being destroyed
        disconnect(m_deviceObject, nullptr, this, nullptr);
    m_device = nullptr;
    m_deviceObject = nullptr;
    Q_EMIT closed();
}
