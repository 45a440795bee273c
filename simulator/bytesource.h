#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What sits at the far end of a simulated bridge's UART: it puts bytes on the
// line and receives what the host writes. Times are the simulator's clock in
// milliseconds.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // Removes and returns at most maxBytes of the bytes the device has sent
    // by nowMs. The bridge calls it with the budget the line allows.
    virtual std::string take(std::size_t maxBytes, std::int64_t nowMs) = 0;

    // Bytes the host wrote to the device at nowMs.
    virtual void receive(const std::uint8_t *data, std::size_t size, std::int64_t nowMs) = 0;

    // The number of readings in the device's memory; -1 when it has none.
    virtual int storedReadings() const { return -1; }

    // The readings the device has put on the line so far; -1 when it does
    // not count them.
    virtual std::int64_t sentReadings() const { return -1; }

    // The device's store key, pressed at nowMs: it keeps what it shows in
    // its memory. False when it has nothing it can store.
    virtual bool store(std::int64_t nowMs)
    {
        (void)nowMs;
        return false;
    }
};
