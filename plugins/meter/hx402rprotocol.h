#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The HX402R link protocol: framed messages over the 9600 baud byte stream,
// in both directions. Plain C++ so that the meter plug-in and the simulated
// instrument share one definition.
//
// Frame (all multi-byte numbers little-endian):
//
//   offset  size  field
//   0       2     sync 0xAA 0x55
//   2       1     length L = number of bytes of type + payload (1 ... MaxBody)
//   3       1     message type
//   4       L-1   payload
//   3+L     2     CRC-16/CCITT-FALSE (poly 0x1021, init 0xFFFF) over the
//                 length, type and payload bytes
//
// Message types from the instrument:
//   0x01 Reading     payload below
//   0x02 StoredEnd   2 bytes: the number of readings in memory (0 ... 999);
//                    ends the answer to SendStored
// Commands from the program:
//   0x81 StartStream   send a live reading about twice a second (no payload)
//   0x82 StopStream    stop sending live readings (no payload)
//   0x83 SendStored    send the readings held in memory from a location on,
//                      oldest first, each with the recall flag and its
//                      location, then StoredEnd. Payload: none (from
//                      location 1) or 2 bytes, the first location
//                      (1 ... 999); another payload is ignored. The
//                      plug-in asks from the last location it has read, so
//                      each stored reading arrives once a run
//                      (storedledger.h)
//
// Reading payload (ReadingSize bytes):
//
//   off size field
//   0   1    kind: 0 resistance, 1 voltage
//   1   1    source: 1 live, 0 read back from memory
//   2   1    flags: bit0 DC (voltage), bit1 store, bit2 recall, bit3 timer,
//            bit4 comparator; the other bits are 0
//   3   1    length n of the shown text (0 ... 12)
//   4   12   shown text, printable ASCII, n bytes used, the rest 0
//   16  4    value digits, signed           value = digits * 10^valueExp
//   20  1    valueExp, signed (-9 ... 9)
//   21  1    unit exponent, signed: -1 kOhm, 0 MOhm, 1 GOhm, 2 TOhm; the
//            resistance prefix k, M, G or T follows from it (0 for voltage)
//   22  2    set voltage, V (0 ... 10000)
//   24  2    output voltage, V (0 ... 10000)
//   26  4    test current digits, signed   current = digits * 10^currentExp
//   30  1    currentExp, signed (-9 ... 9)
//   31  1    current prefix: 'p', 'n', 'u', 'm' or 0 for amperes
//   32  2    instrument date: year (2000 ... 2099)
//   34  1    month (1 ... 12)     35  1  day (1 ... days of that month)
//   36  1    hour (0 ... 23)      37  1  minute (0 ... 59)
//   38  1    second (0 ... 59)
//   39  2    store location (0 ... 999)
//   41  2    recall location (0 ... 999)
//   43  1    timer minutes (0 ... 99)    44  1  timer seconds (0 ... 59)
//   45  2    comparator limit digits (0 ... 999)
//   47  1    comparator limit unit: 0 M, 1 G
//   48  1    verdict: 0 invalid, 1 pass, 2 fail, 3 none
//   49  2    absorption ratio, hundredths (0 = none)
//   51  2    polarization index, hundredths (0 = none)
//
// A resistance above the instrument's range comes with the text the display
// then shows ("OL") and the value of the range's top.
//
// A frame whose CRC does not match, or a Reading whose fields fall outside
// these ranges, is dropped.
namespace hx402r {

constexpr std::uint8_t Sync0 = 0xAA;
constexpr std::uint8_t Sync1 = 0x55;
constexpr std::size_t HeaderSize = 3; // sync and length
constexpr std::size_t CrcSize = 2;
constexpr std::size_t MaxBody = 64;
constexpr std::size_t MaxFrameSize = HeaderSize + MaxBody + CrcSize;
constexpr std::size_t ReadingSize = 53;
constexpr std::size_t MaxTextSize = 12;
constexpr int MemorySize = 999;

enum MessageType : std::uint8_t {
    Reading = 0x01,
    StoredEnd = 0x02,
    StartStream = 0x81,
    StopStream = 0x82,
    SendStored = 0x83,
};

struct Message
{
    std::uint8_t type = 0;
    std::vector<std::uint8_t> payload;
};

struct DateTime
{
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// One reading as the instrument reports it.
struct Measurement
{
    int kind = 0;
    int source = 1;
    bool dc = false;
    bool storeActive = false;
    bool recallActive = false;
    bool timerActive = false;
    bool comparatorActive = false;
    std::string text;
    std::int32_t valueDigits = 0;
    int valueExp = 0;
    int unitExponent = 0;
    int setVoltage = 0;
    int outputVoltage = 0;
    std::int32_t currentDigits = 0;
    int currentExp = 0;
    char currentPrefix = 0;
    DateTime meterTime;
    int storeLocation = 0;
    int recallLocation = 0;
    int timerMinutes = 0;
    int timerSeconds = 0;
    int limitDigits = 0;
    int limitUnit = 0;
    int verdict = 3;
    int absorptionRatio = 0;
    int polarizationIndex = 0;

    double value() const;
    double current() const;
};

std::uint16_t crc16(const std::uint8_t *data, std::size_t size);

// A complete frame carrying the message; an empty result when the payload is
// longer than the frame format allows.
std::vector<std::uint8_t> encodeFrame(std::uint8_t type, const std::vector<std::uint8_t> &payload = {});

// The Reading payload of a measurement; fields are written as given, so a
// test can build a payload that decodeMeasurement rejects.
std::vector<std::uint8_t> encodeMeasurement(const Measurement &measurement);

// The measurement in a Reading payload, or nothing when the payload has the
// wrong size or a field out of range.
std::optional<Measurement> decodeMeasurement(const std::vector<std::uint8_t> &payload);

// SendStored's payload, asking from firstLocation on.
std::vector<std::uint8_t> encodeStoredRequest(int firstLocation);
// The first location a SendStored payload asks for, or nothing when the
// payload is not one.
std::optional<int> decodeStoredRequest(const std::vector<std::uint8_t> &payload);

// StoredEnd's payload, and its count of readings (nothing when malformed).
std::vector<std::uint8_t> encodeStoredEnd(int count);
std::optional<int> decodeStoredEnd(const std::vector<std::uint8_t> &payload);

// The resistance prefix that an unit exponent names ("" when out of range).
const char *resistancePrefix(int unitExponent);

} // namespace hx402r
