#pragma once

#include "hx402rprotocol.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hx402r {

// Cuts the frames of the HX402R link protocol (see hx402rprotocol.h) out of a
// byte stream that arrives in chunks of any size.
//
// Bytes before a sync pair are skipped. A frame whose length is impossible or
// whose CRC does not match is dropped by skipping only its first sync byte, so
// a real frame that began inside it is still found. The buffer never holds
// more than one frame's worth of bytes, whatever the stream carries.
class FrameDecoder
{
public:
    // Adds a chunk and returns the messages completed by it, in order.
    std::vector<Message> feed(const std::uint8_t *data, std::size_t size);

    void reset();

    std::size_t bufferedBytes() const { return m_buffer.size(); }
    // Frames dropped for a bad length or CRC since the last reset.
    std::size_t droppedFrames() const { return m_dropped; }

private:
    // Parses what the buffer holds; returns false when more bytes are needed.
    bool parseOne(std::vector<Message> &out);
    void discard(std::size_t count);

    std::vector<std::uint8_t> m_buffer;
    std::size_t m_dropped = 0;
};

} // namespace hx402r
