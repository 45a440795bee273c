#include "framedecoder.h"

#include <algorithm>

namespace hx402r {

std::vector<Message> FrameDecoder::feed(const std::uint8_t *data, std::size_t size)
{
    std::vector<Message> out;
    // Take the chunk in pieces no larger than the free room, so the buffer
    // stays bounded even for a chunk of garbage megabytes long.
    std::size_t offset = 0;
    while (offset < size) {
        const std::size_t room = MaxFrameSize - m_buffer.size();
        const std::size_t n = std::min(room, size - offset);
        m_buffer.insert(m_buffer.end(), data + offset, data + offset + n);
        offset += n;
        while (parseOne(out)) {
        }
    }
    return out;
}

void FrameDecoder::reset()
{
    m_buffer.clear();
    m_dropped = 0;
}

bool FrameDecoder::parseOne(std::vector<Message> &out)
{
    // Find the sync pair; keep a lone trailing first sync byte.
    std::size_t start = 0;
    while (start < m_buffer.size()
           && !(m_buffer[start] == Sync0 && (start + 1 == m_buffer.size() || m_buffer[start + 1] == Sync1)))
        ++start;
    discard(start);
    if (m_buffer.size() < HeaderSize)
        return false;

    const std::size_t length = m_buffer[2];
    if (length < 1 || length > MaxBody) {
        ++m_dropped;
        discard(1);
        return true;
    }
    const std::size_t frameSize = HeaderSize + length + CrcSize;
    if (m_buffer.size() < frameSize)
        return false;

    const std::uint16_t expected = crc16(m_buffer.data() + 2, length + 1);
    const std::uint16_t actual = std::uint16_t(m_buffer[HeaderSize + length] | (m_buffer[HeaderSize + length + 1] << 8));
    if (expected != actual) {
        ++m_dropped;
        discard(1);
        return true;
    }
    Message message;
    message.type = m_buffer[3];
    message.payload.assign(m_buffer.begin() + 4, m_buffer.begin() + HeaderSize + length);
    out.push_back(std::move(message));
    discard(frameSize);
    return true;
}

void FrameDecoder::discard(std::size_t count)
{
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::min(count, m_buffer.size()));
}

} // namespace hx402r
