#pragma once

#include "bytequeue.h"

#include <cstdint>
#include <memory>
#include <string>

class ByteSource;

// The UART settings of a bridge, in the vendor library's codes.
struct UartConfig
{
    std::uint32_t baudRate = 9600;
    std::uint8_t dataBits = 3; // 0..3: 5..8 bits
    std::uint8_t parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t stopBits = 0; // 0 one, 1 one and a half or two
    std::uint8_t flowControl = 0;

    bool isValid() const;
    // Bytes a second the line carries: baud rate / bits per frame.
    double bytesPerSecond() const;
};

// One simulated bridge: its strings, its UART, the line from the device and
// the receive buffer. Time is the simulator's clock in microseconds.
class SimBridge
{
public:
    SimBridge(int id, std::string serial, std::string path);
    ~SimBridge();

    const int id;
    std::string serial;
    std::string path;
    bool plugged = true;
    bool open = false;
    UartConfig config;
    std::uint32_t readTimeoutMs = 0;
    std::uint32_t writeTimeoutMs = 0;
    bool uartEnabled = true;
    std::uint16_t latch = 0xFFFF;

    void setSource(std::unique_ptr<ByteSource> source);

    // Opening or flushing the receive side restarts the line at nowUs.
    void startLine(std::int64_t nowUs);
    void flushReceive(std::int64_t nowUs);

    // Moves what the line carried since the last read into the receive
    // buffer, then hands out at most maxBytes of it.
    std::size_t read(std::uint8_t *out, std::size_t maxBytes, std::int64_t nowUs,
                     double bytesPerSecond);
    // Moves what the line carried up to nowUs into the receive buffer.
    void carry(std::int64_t nowUs, double bytesPerSecond);
    void write(const std::uint8_t *data, std::size_t size, std::int64_t nowUs);
    // Presses the device's store key; false when it has none or nothing to store.
    bool store(std::int64_t nowUs);
    int storedReadings() const;

    void feed(const std::uint8_t *data, std::size_t size);
    std::size_t pending() const { return fed.size(); }
    std::size_t receivedSize() const { return received.size(); }
    std::size_t takeWritten(std::uint8_t *out, std::size_t capacity);

private:
    std::unique_ptr<ByteSource> source;
    ByteQueue fed;
    ByteQueue received;
    ByteQueue written;
    std::int64_t lineUs = 0;
    double credit = 0;
};
