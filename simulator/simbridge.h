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

// How the line from the device reaches the host: its rate and the room in
// the bridge's receive buffer.
struct LineModel
{
    double bytesPerSecond = 960;
    std::size_t receiveCapacity = 480;
};

// One simulated bridge: its strings, its UART, the line from the device and
// the receive buffer. Time is the simulator's clock in microseconds.
//
// The receive buffer is bounded like the bridge chip's receive FIFO: bytes
// that arrive while it is full are dropped and counted, as the chip loses
// them, and the device goes on sending as it would.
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
                     const LineModel &line);
    // Moves what the line carried up to nowUs into the receive buffer, as far
    // as it has room; the rest is dropped.
    void carry(std::int64_t nowUs, const LineModel &line);
    void write(const std::uint8_t *data, std::size_t size, std::int64_t nowUs);
    // Presses the device's store key; false when it has none or nothing to store.
    bool store(std::int64_t nowUs);
    int storedReadings() const;

    void feed(const std::uint8_t *data, std::size_t size);
    std::size_t pending() const { return fed.size(); }
    std::size_t receivedSize() const { return received.size(); }
    // Bytes lost to a full receive buffer since the bridge was plugged.
    std::int64_t droppedBytes() const { return dropped; }
    // Readings the device has put on the line; -1 when it does not say.
    std::int64_t sentReadings() const;
    // A receive buffer of this many bytes in place of the default; 0: the default.
    std::size_t fixedCapacity = 0;
    std::size_t takeWritten(std::uint8_t *out, std::size_t capacity);

private:
    std::unique_ptr<ByteSource> source;
    ByteQueue fed;
    ByteQueue received;
    ByteQueue written;
    void receive(const std::string &bytes, std::size_t capacity);

    std::int64_t lineUs = 0;
    double credit = 0;
    std::int64_t dropped = 0;
};
