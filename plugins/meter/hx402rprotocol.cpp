/*
 * Converts measurements, memory requests and counts to link-protocol bytes and back, and wraps
 * payloads in frames. Encoding passes a measurement through a little-endian writer. Decoding reads
 * the fields in the same order, then checks their ranges together before returning the result. The
 * two field sequences must change together, since nothing in the payload names a field. The
 * functions keep no state between calls, and bad input gives an empty result instead of an
 * exception.
 */
#include "hx402rprotocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hx402r {

namespace {

// KnownFlags is the union of the bits above it; a new flag must be added there too, or
// decodeMeasurement rejects every payload that carries it.
enum Flag : std::uint8_t {
    FlagDc = 0x01,
    FlagStore = 0x02,
    FlagRecall = 0x04,
    FlagTimer = 0x08,
    FlagComparator = 0x10,
    KnownFlags = 0x1F,
};

// Appends numbers low byte first. Signed values go out as two's complement: -2 becomes 0xFE, which
// Reader::s8 turns back into -2.
class Writer
{
public:
    void u8(int v) { bytes.push_back(std::uint8_t(v)); }
    void u16(int v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void u32(std::uint32_t v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); }
    std::vector<std::uint8_t> bytes;
};

// Reads do not check for the end, so the payload size must be verified first. The vector is held
// by reference and must outlive the reader.
class Reader
{
public:
    explicit Reader(const std::vector<std::uint8_t> &b) : bytes(b) {}
    int u8() { return bytes[pos++]; }
    int s8() { return std::int8_t(bytes[pos++]); }
    // The low byte is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated.
    int u16() { const int lo = u8(); return lo | (u8() << 8); }
    std::int32_t s32()
    {
        const std::uint32_t lo = std::uint32_t(u16());
        return std::int32_t(lo | (std::uint32_t(u16()) << 16));
    }
    const std::vector<std::uint8_t> &bytes;
    std::size_t pos = 0;
};

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The month must be 1 to 12, as it indexes the table; validTime tests it first and relies on && to
// stop there.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool validTime(const DateTime &t)
{
    return inRange(t.year, 2000, 2099) && inRange(t.month, 1, 12) && inRange(t.day, 1, daysInMonth(t.year, t.month))
        && inRange(t.hour, 0, 23) && inRange(t.minute, 0, 59) && inRange(t.second, 0, 59);
}

bool validText(const std::string &text)
{
    for (char c : text) {
        // Bytes from 0x80 up fail either way: as negative values where char is signed, as values
        // above 0x7E where it is not.
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

// The two ratios are not tested, since any 16-bit value is accepted for them. For a voltage the
// unit exponent's range shrinks to 0 alone.
bool valid(const Measurement &m)
{
    const bool prefixOk = m.currentPrefix == 0 || std::strchr("pnum", m.currentPrefix) != nullptr;
    return inRange(m.kind, 0, 1) && inRange(m.source, 0, 1) && validText(m.text)
        && inRange(m.valueExp, -9, 9) && inRange(m.unitExponent, m.kind == 0 ? -1 : 0, m.kind == 0 ? 2 : 0)
        && inRange(m.setVoltage, 0, 10000) && inRange(m.outputVoltage, 0, 10000)
        && inRange(m.currentExp, -9, 9) && prefixOk && validTime(m.meterTime)
        && inRange(m.storeLocation, 0, 999) && inRange(m.recallLocation, 0, 999)
        && inRange(m.timerMinutes, 0, 99) && inRange(m.timerSeconds, 0, 59)
        && inRange(m.limitDigits, 0, 999) && inRange(m.limitUnit, 0, 1) && inRange(m.verdict, 0, 3);
}

} // namespace

double Measurement::value() const
{
    // Digits 1234 with exponent -2 give 12.34.
    return valueDigits * std::pow(10.0, valueExp);
}

double Measurement::current() const
{
    return currentDigits * std::pow(10.0, currentExp);
}

std::uint16_t crc16(const std::uint8_t *data, std::size_t size)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= std::uint16_t(data[i] << 8);
        // Works from the top bit down: when a 1 is shifted out, the polynomial is folded in. The
        // casts cut the result back to 16 bits.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

std::vector<std::uint8_t> encodeFrame(std::uint8_t type, const std::vector<std::uint8_t> &payload)
{
    // The type byte counts towards the body, so 63 payload bytes still fit and 64 do not.
    if (payload.size() + 1 > MaxBody)
        return {};
    std::vector<std::uint8_t> frame{Sync0, Sync1, std::uint8_t(payload.size() + 1), type};
    frame.insert(frame.end(), payload.begin(), payload.end());
    // The sum starts after the sync pair, over the same bytes that FrameDecoder::parseOne checks.
    const std::uint16_t crc = crc16(frame.data() + 2, frame.size() - 2);
    frame.push_back(std::uint8_t(crc & 0xFF));
    frame.push_back(std::uint8_t(crc >> 8));
    return frame;
}

std::vector<std::uint8_t> encodeMeasurement(const Measurement &m)
{
    Writer w;
    w.u8(m.kind);
    w.u8(m.source);
    w.u8((m.dc ? FlagDc : 0) | (m.storeActive ? FlagStore : 0) | (m.recallActive ? FlagRecall : 0)
         | (m.timerActive ? FlagTimer : 0) | (m.comparatorActive ? FlagComparator : 0));
    // Longer text is cut to 12 bytes and shorter text padded with zeros, so the value digits start
    // at offset 16 whatever the text.
    const std::size_t n = std::min(m.text.size(), MaxTextSize);
    w.u8(int(n));
    for (std::size_t i = 0; i < MaxTextSize; ++i)
        w.u8(i < n ? m.text[i] : 0);
    w.u32(std::uint32_t(m.valueDigits));
    w.u8(m.valueExp);
    w.u8(m.unitExponent);
    w.u16(m.setVoltage);
    w.u16(m.outputVoltage);
    w.u32(std::uint32_t(m.currentDigits));
    w.u8(m.currentExp);
    w.u8(m.currentPrefix);
    w.u16(m.meterTime.year);
    w.u8(m.meterTime.month);
    w.u8(m.meterTime.day);
    w.u8(m.meterTime.hour);
    w.u8(m.meterTime.minute);
    w.u8(m.meterTime.second);
    w.u16(m.storeLocation);
    w.u16(m.recallLocation);
    w.u8(m.timerMinutes);
    w.u8(m.timerSeconds);
    w.u16(m.limitDigits);
    w.u8(m.limitUnit);
    w.u8(m.verdict);
    w.u16(m.absorptionRatio);
    w.u16(m.polarizationIndex);
    return w.bytes;
}

std::optional<Measurement> decodeMeasurement(const std::vector<std::uint8_t> &payload)
{
    // The exact size check is what keeps all the unchecked reads below inside the payload.
    if (payload.size() != ReadingSize)
        return std::nullopt;
    Reader r(payload);
    Measurement m;
    m.kind = r.u8();
    m.source = r.u8();
    const int flags = r.u8();
    if (flags & ~KnownFlags)
        return std::nullopt;
    m.dc = flags & FlagDc;
    m.storeActive = flags & FlagStore;
    m.recallActive = flags & FlagRecall;
    m.timerActive = flags & FlagTimer;
    m.comparatorActive = flags & FlagComparator;
    const std::size_t n = std::size_t(r.u8());
    // This must come before the copy: a length byte of 200 would otherwise read past the end of
    // the 53-byte payload.
    if (n > MaxTextSize)
        return std::nullopt;
    m.text.assign(payload.begin() + 4, payload.begin() + 4 + n);
    // Skips the whole text field, used or not; the padding bytes themselves are not examined.
    r.pos = 4 + MaxTextSize;
    m.valueDigits = r.s32();
    m.valueExp = r.s8();
    m.unitExponent = r.s8();
    m.setVoltage = r.u16();
    m.outputVoltage = r.u16();
    m.currentDigits = r.s32();
    m.currentExp = r.s8();
    m.currentPrefix = char(r.u8());
    m.meterTime.year = r.u16();
    m.meterTime.month = r.u8();
    m.meterTime.day = r.u8();
    m.meterTime.hour = r.u8();
    m.meterTime.minute = r.u8();
    m.meterTime.second = r.u8();
    m.storeLocation = r.u16();
    m.recallLocation = r.u16();
    m.timerMinutes = r.u8();
    m.timerSeconds = r.u8();
    m.limitDigits = r.u16();
    m.limitUnit = r.u8();
    m.verdict = r.u8();
    m.absorptionRatio = r.u16();
    m.polarizationIndex = r.u16();
    if (!valid(m))
        return std::nullopt;
    return m;
}

namespace {

std::vector<std::uint8_t> encodeU16(int v)
{
    // 300 becomes 0x2C, 0x01. The range is not checked here, only when decoding.
    return {std::uint8_t(v & 0xFF), std::uint8_t((v >> 8) & 0xFF)};
}

std::optional<int> decodeU16(const std::vector<std::uint8_t> &payload, int lo, int hi)
{
    if (payload.size() != 2)
        return std::nullopt;
    const int v = payload[0] | (payload[1] << 8);
    return inRange(v, lo, hi) ? std::optional<int>(v) : std::nullopt;
}

} // namespace

std::vector<std::uint8_t> encodeStoredRequest(int firstLocation)
{
    return encodeU16(firstLocation);
}

std::optional<int> decodeStoredRequest(const std::vector<std::uint8_t> &payload)
{
    // An empty payload means the whole memory, while an explicit location 0 is rejected by the
    // lower bound below.
    if (payload.empty())
        return 1;
    return decodeU16(payload, 1, MemorySize);
}

std::vector<std::uint8_t> encodeStoredEnd(int count)
{
    return encodeU16(count);
}

std::optional<int> decodeStoredEnd(const std::vector<std::uint8_t> &payload)
{
    // Zero is valid here, unlike in a request: it reports an empty memory.
    return decodeU16(payload, 0, MemorySize);
}

// Returns string literals, so the caller frees nothing. Exponent 0 means M, as resistance is
// counted in megohms.
const char *resistancePrefix(int unitExponent)
{
    switch (unitExponent) {
    case -1: return "k";
    case 0: return "M";
    case 1: return "G";
    case 2: return "T";
    default: return "";
    }
}

} // namespace hx402r
