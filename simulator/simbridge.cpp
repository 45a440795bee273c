#include "simbridge.h"

#include "bytesource.h"

#include <cmath>

bool UartConfig::isValid() const
{
    return baudRate >= 300 && baudRate <= 1000000 && dataBits <= 3 && parity <= 4
        && stopBits <= 1 && flowControl <= 1;
}

double UartConfig::bytesPerSecond() const
{
    const int bitsPerFrame = 1 + (5 + dataBits) + (parity != 0 ? 1 : 0) + (stopBits != 0 ? 2 : 1);
    return double(baudRate) / bitsPerFrame;
}

SimBridge::SimBridge(int bridgeId, std::string serialString, std::string pathString)
    : id(bridgeId)
    , serial(std::move(serialString))
    , path(std::move(pathString))
{
}

SimBridge::~SimBridge() = default;

void SimBridge::setSource(std::unique_ptr<ByteSource> newSource)
{
    source = std::move(newSource);
}

void SimBridge::startLine(std::int64_t nowUs)
{
    lineUs = nowUs;
    credit = 0;
}

void SimBridge::flushReceive(std::int64_t nowUs)
{
    received.clear();
    startLine(nowUs);
}

void SimBridge::carry(std::int64_t nowUs, const LineModel &line)
{
    if (nowUs <= lineUs)
        return;
    credit += double(nowUs - lineUs) * line.bytesPerSecond / 1e6;
    lineUs = nowUs;
    const auto budget = static_cast<std::size_t>(std::floor(credit));
    credit -= double(budget);

    std::size_t carried = 0;
    if (fed.size() > 0) {
        const std::string bytes = fed.take(budget);
        carried = bytes.size();
        receive(bytes, line.receiveCapacity);
    }
    if (carried < budget && source) {
        std::string bytes = source->take(budget - carried, nowUs / 1000);
        if (bytes.size() > budget - carried) // a source that overruns the line loses the rest
            bytes.resize(budget - carried);
        carried += bytes.size();
        receive(bytes, line.receiveCapacity);
    }
    // A line with nothing to send saves up no time.
    if (carried < budget)
        credit = 0;
}

void SimBridge::receive(const std::string &bytes, std::size_t capacity)
{
    const std::size_t room = capacity > received.size() ? capacity - received.size() : 0;
    if (bytes.size() <= room) {
        received.append(bytes);
        return;
    }
    received.append(bytes.substr(0, room));
    dropped += std::int64_t(bytes.size() - room);
}

std::size_t SimBridge::read(std::uint8_t *out, std::size_t maxBytes, std::int64_t nowUs,
                            const LineModel &line)
{
    carry(nowUs, line);
    return received.take(out, maxBytes);
}

std::int64_t SimBridge::sentReadings() const
{
    return source ? source->sentReadings() : -1;
}

void SimBridge::write(const std::uint8_t *data, std::size_t size, std::int64_t nowUs)
{
    written.append(data, size);
    if (source)
        source->receive(data, size, nowUs / 1000);
}

bool SimBridge::store(std::int64_t nowUs)
{
    return source && source->store(nowUs / 1000);
}

int SimBridge::storedReadings() const
{
    return source ? source->storedReadings() : -1;
}

void SimBridge::feed(const std::uint8_t *data, std::size_t size)
{
    fed.append(data, size);
}

std::size_t SimBridge::takeWritten(std::uint8_t *out, std::size_t capacity)
{
    return written.take(out, capacity);
}
