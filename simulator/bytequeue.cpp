#include "bytequeue.h"

#include <algorithm>
#include <cstring>

void ByteQueue::append(const std::uint8_t *data, std::size_t size)
{
    bytes.append(reinterpret_cast<const char *>(data), size);
}

void ByteQueue::append(const std::string &more)
{
    bytes.append(more);
}

std::size_t ByteQueue::take(std::uint8_t *out, std::size_t maxBytes)
{
    const std::size_t n = std::min(maxBytes, size());
    if (n > 0)
        std::memcpy(out, bytes.data() + head, n);
    head += n;
    compact();
    return n;
}

std::string ByteQueue::take(std::size_t maxBytes)
{
    const std::size_t n = std::min(maxBytes, size());
    std::string out = bytes.substr(head, n);
    head += n;
    compact();
    return out;
}

void ByteQueue::clear()
{
    bytes.clear();
    head = 0;
}

void ByteQueue::compact()
{
    if (head == bytes.size()) {
        clear();
    } else if (head > 4096 && head > bytes.size() / 2) {
        bytes.erase(0, head);
        head = 0;
    }
}
