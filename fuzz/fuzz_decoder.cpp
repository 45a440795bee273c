// The meter plug-in's decoding path over arbitrary bytes: the frame decoder,
// the reading payload and the record built from it.
//
// The first input byte seeds the chunk sizes; the rest is the byte stream.
// Checked: the decoder's buffer stays bounded, the messages do not depend on
// how the stream is cut into chunks, and every accepted reading gives a record
// that keeps the producer invariants.
#include <framedecoder.h>
#include <hx402rprotocol.h>
#include <recordmaker.h>

#include <dmmdata.h>

#include <QDateTime>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameMessages(const std::vector<hx402r::Message> &a, const std::vector<hx402r::Message> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].payload != b[i].payload)
            return false;
    return true;
}

void checkRecord(RecordMaker &maker, const hx402r::Measurement &measurement)
{
    const std::unique_ptr<DmmData> record(maker.make(measurement, QDateTime::currentDateTime()));
    require(record != nullptr);
    require(record->timingState().values.size() >= 2);
    require(record->compareState().values.size() >= 5);
    require(!record->storeState().active || record->storeState().values.size() >= 3);
    require(!record->loadState().active || record->loadState().values.size() >= 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t *stream = data + 1;
    const std::size_t length = size - 1;

    hx402r::FrameDecoder whole;
    const std::vector<hx402r::Message> expected = whole.feed(stream, length);
    require(whole.bufferedBytes() <= hx402r::MaxFrameSize);

    hx402r::FrameDecoder chunked;
    std::vector<hx402r::Message> messages;
    std::uint32_t seed = data[0];
    for (std::size_t offset = 0; offset < length;) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t chunk = std::min<std::size_t>((seed >> 16) % 97, length - offset);
        for (hx402r::Message &m : chunked.feed(stream + offset, chunk))
            messages.push_back(std::move(m));
        require(chunked.bufferedBytes() <= hx402r::MaxFrameSize);
        offset += chunk;
    }
    require(sameMessages(expected, messages));
    require(whole.droppedFrames() == chunked.droppedFrames());

    RecordMaker maker;
    for (const hx402r::Message &m : expected) {
        if (const auto measurement = hx402r::decodeMeasurement(m.payload))
            checkRecord(maker, *measurement);
    }
    return 0;
}
