#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A FIFO of bytes that is appended at the back and consumed from the front
// without moving the rest on every take.
class ByteQueue
{
public:
    void append(const std::uint8_t *data, std::size_t size);
    void append(const std::string &bytes);
    // Removes up to maxBytes from the front into out; returns their number.
    std::size_t take(std::uint8_t *out, std::size_t maxBytes);
    std::string take(std::size_t maxBytes);
    std::size_t size() const { return bytes.size() - head; }
    void clear();

private:
    void compact();

    std::string bytes;
    std::size_t head = 0;
};
