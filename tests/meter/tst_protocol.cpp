/*
 * Exercises the link protocol in both directions: measurements are encoded, spoiled or resized and
 * decoded again, and streams of whole, cut and damaged frames go through a frame decoder. In the
 * table-driven tests a _data slot lists the rows and the slot of the same name runs once per row.
 * Private helpers build frames, either a good one around the sample measurement or one with a
 * chosen length byte, and decodeTexts turns what the decoder returns into texts that a row can
 * compare. A good frame after the damage shows that the decoder finds its place again.
 */
#include "measurementfixture.h"

#include <framedecoder.h>

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using namespace hx402r;

// QTest::addColumn and QFETCH carry their values in a QVariant, which takes only types declared to
// the meta-type system. The macro must stand at global scope, before the first use.
Q_DECLARE_METATYPE(std::function<void(Measurement &)>)
Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

// The link protocol: measurement payloads and the frame decoder on a stream
// cut into arbitrary chunks.
class TestProtocol : public QObject
{
    Q_OBJECT

private:
    // Feeds the stream in the given chunk sizes (the rest in one chunk) and
    // returns the shown texts of the readings decoded, checking the bound.
    static QStringList decodeTexts(const QByteArray &stream, const QList<int> &chunks, FrameDecoder &decoder)
    {
        // The texts keep the stream's order, so a lost, doubled or swapped reading gives a
        // different list.
        QStringList texts;
        int pos = 0;
        // pos counts the bytes already handed over. The decoder keeps an unfinished frame between
        // calls, so a chunk may end at any byte.
        auto feed = [&](int size) {
            const auto messages = decoder.feed(reinterpret_cast<const std::uint8_t *>(stream.constData()) + pos, std::size_t(size));
            pos += size;
            for (const Message &m : messages) {
                const auto reading = decodeMeasurement(m.payload);
                // "?" marks a frame that was passed on but is not a reading, or whose payload does
                // not decode.
                texts << (m.type == Reading && reading ? QString::fromStdString(reading->text) : QStringLiteral("?"));
            }
        };
        for (int size : chunks)
            feed(qMin(size, stream.size() - pos));
        // With an empty chunk list this one call delivers the whole stream. If the chunks have
        // used up everything it feeds zero bytes, which must yield nothing.
        feed(stream.size() - pos);
        return texts;
    }

    // The text serves as the frame's name in the expected lists; the numeric fields keep the
    // sample's values and need not agree with it. The frame has 59 bytes: two sync bytes, the
    // length, the type, 53 of payload and two of CRC.
    static QByteArray frame(const char *text)
    {
        Measurement m = sampleMeasurement();
        m.text = text;
        return frameBytes(m);
    }

    // A frame claiming the given length, with that many bytes of type and
    // payload after it and their right CRC.
    static QByteArray frameOfLength(int length)
    {
        // Put together by hand, because the lengths wanted here include ones that a proper frame
        // cannot have. For 0 neither type nor payload follows; for 64 the type is followed by 63
        // filler bytes.
        QByteArray frame("\xAA\x55", 2);
        frame += char(length);
        if (length > 0)
            frame += char(StoredEnd) + QByteArray(length - 1, '\x11');
        // The CRC covers the length byte, the type and the payload but not the two sync bytes,
        // hence the offset of 2.
        const std::uint16_t crc = crc16(reinterpret_cast<const std::uint8_t *>(frame.constData()) + 2,
                                        std::size_t(frame.size() - 2));
        // The CRC's low byte goes first. As the CRC is right for each length, a refused frame can
        // only have failed on its length.
        return frame + char(crc & 0xFF) + char(crc >> 8);
    }

    // Takes ints so that rows can list plain numbers without casts. Only the low eight bits are
    // kept, so the values must lie in 0 ... 255.
    static std::vector<std::uint8_t> bytes(std::initializer_list<int> values)
    {
        std::vector<std::uint8_t> out;
        for (int v : values)
            out.push_back(std::uint8_t(v));
        return out;
    }

private Q_SLOTS:
    // Compares the encoded bytes and then reads single fields as well: a field that encoder and
    // decoder both left out would still give equal bytes.
    void measurementRoundTrip()
    {
        const Measurement in = sampleMeasurement();
        const std::vector<std::uint8_t> payload = encodeMeasurement(in);
        QCOMPARE(payload.size(), ReadingSize);
        const auto out = decodeMeasurement(payload);
        QVERIFY(out);
        QCOMPARE(encodeMeasurement(*out), payload);
        QCOMPARE(out->text, in.text);
        QCOMPARE(out->value(), 12.34);
        QCOMPARE(out->current(), 81.5);
        QCOMPARE(out->meterTime.day, 29);
        QVERIFY(out->storeActive && out->timerActive && out->comparatorActive && !out->recallActive && !out->dc);
    }

    void knownCrc()
    {
        // CRC-16/CCITT-FALSE check value.
        const char check[] = "123456789";
        QCOMPARE(crc16(reinterpret_cast<const std::uint8_t *>(check), 9), std::uint16_t(0x29B1));
        // Without a payload a frame has six bytes: two sync bytes, the length 1 for the type
        // alone, the type and two CRC bytes.
        const std::vector<std::uint8_t> start = encodeFrame(StartStream);
        QCOMPARE(start.size(), std::size_t(6));
        QCOMPARE(int(start[2]), 1);
        QCOMPARE(int(start[3]), int(StartStream));
        // The type byte comes on top of the payload, so MaxBody bytes of payload make the body one
        // byte too long. The encoder then answers with an empty vector.
        QVERIFY(encodeFrame(Reading, std::vector<std::uint8_t>(MaxBody)).empty());
    }

    // Each row holds a function that makes one thing impossible in an otherwise valid sample, so a
    // refusal can be traced to that change.
    void impossibleFieldsRejected_data()
    {
        QTest::addColumn<std::function<void(Measurement &)>>("spoil");
        QTest::newRow("kind 2") << std::function<void(Measurement &)>([](Measurement &m) { m.kind = 2; });
        QTest::newRow("source 2") << std::function<void(Measurement &)>([](Measurement &m) { m.source = 2; });
        QTest::newRow("month 13") << std::function<void(Measurement &)>([](Measurement &m) { m.meterTime.month = 13; });
        QTest::newRow("29 February 2023") << std::function<void(Measurement &)>([](Measurement &m) { m.meterTime = {2023, 2, 29, 0, 0, 0}; });
        QTest::newRow("second 60") << std::function<void(Measurement &)>([](Measurement &m) { m.meterTime.second = 60; });
        QTest::newRow("store location 1000") << std::function<void(Measurement &)>([](Measurement &m) { m.storeLocation = 1000; });
        QTest::newRow("timer seconds 60") << std::function<void(Measurement &)>([](Measurement &m) { m.timerSeconds = 60; });
        QTest::newRow("verdict 4") << std::function<void(Measurement &)>([](Measurement &m) { m.verdict = 4; });
        QTest::newRow("limit unit 2") << std::function<void(Measurement &)>([](Measurement &m) { m.limitUnit = 2; });
        QTest::newRow("unit exponent 3") << std::function<void(Measurement &)>([](Measurement &m) { m.unitExponent = 3; });
        // Two fields are set because the rule joins them: it is the pair that must be refused.
        QTest::newRow("voltage with a resistance unit") << std::function<void(Measurement &)>([](Measurement &m) { m.kind = 1; m.unitExponent = 1; });
        QTest::newRow("value exponent 10") << std::function<void(Measurement &)>([](Measurement &m) { m.valueExp = 10; });
        QTest::newRow("current prefix x") << std::function<void(Measurement &)>([](Measurement &m) { m.currentPrefix = 'x'; });
        QTest::newRow("control character in text") << std::function<void(Measurement &)>([](Measurement &m) { m.text = "1\n2"; });
        QTest::newRow("set voltage 10001") << std::function<void(Measurement &)>([](Measurement &m) { m.setVoltage = 10001; });
    }

    void impossibleFieldsRejected()
    {
        QFETCH(std::function<void(Measurement &)>, spoil);
        Measurement m = sampleMeasurement();
        spoil(m);
        QVERIFY(!decodeMeasurement(encodeMeasurement(m)));
    }

    void malformedPayloadRejected()
    {
        // The bit is set in the finished bytes and the rest stays valid. The decoder must refuse a
        // flag it does not know, not ignore it.
        std::vector<std::uint8_t> payload = encodeMeasurement(sampleMeasurement());
        payload[2] |= 0x80; // unknown flag
        QVERIFY(!decodeMeasurement(payload));
    }

    // The Reading payload is 53 bytes, no fewer, no more.
    void readingPayloadSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("valid");
        // 52 and 54 are the neighbours of the valid size; 63 is the largest payload a frame can
        // carry, a body of 64 less the type byte.
        for (int size : {0, 1, 52, 54, 63})
            QTest::addRow("%d bytes", size) << size << false;
        QTest::newRow("53 bytes") << 53 << true;
    }

    void readingPayloadSize()
    {
        QFETCH(int, size);
        QFETCH(bool, valid);
        std::vector<std::uint8_t> payload = encodeMeasurement(sampleMeasurement());
        // Cuts the tail off or appends zero bytes; for 53 the payload stays as it was.
        payload.resize(std::size_t(size));
        QCOMPARE(bool(decodeMeasurement(payload)), valid);
    }

    // The shown text's length byte, 0 ... 12, with that many characters.
    void textLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("valid");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("12") << 12 << true;
        QTest::newRow("13") << 13 << false;
        QTest::newRow("255") << 255 << false;
    }

    void textLength()
    {
        QFETCH(int, length);
        QFETCH(bool, valid);
        Measurement m = sampleMeasurement();
        // The text is capped, so rows 13 and 255 encode 12 characters and get their false length
        // afterwards.
        m.text = std::string(std::size_t(qMin(length, int(MaxTextSize))), '8');
        m.valueDigits = '8'; // the byte after the text: a 13th character would be printable
        std::vector<std::uint8_t> payload = encodeMeasurement(m);
        // Byte 3 is the text's length. Rows 0, 1 and 12 write the value that is already there.
        payload[3] = std::uint8_t(length);
        const auto decoded = decodeMeasurement(payload);
        QCOMPARE(bool(decoded), valid);
        if (valid)
            QCOMPARE(decoded->text, m.text);
    }

    // Every date of the instrument's years 2000 ... 2099 that the Gregorian
    // calendar has, and none that it lacks; the time of day at its ends.
    void meterTime_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("valid");
        const int monthEnds[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // Two rows a month: the last day is accepted and the day after it refused, such as
        // 2023-04-30 and 2023-04-31.
        for (int month = 1; month <= 12; ++month) {
            const int last = monthEnds[month - 1];
            QTest::addRow("2023-%02d-%02d", month, last) << 2023 << month << last << 12 << 0 << 0 << true;
            QTest::addRow("2023-%02d-%02d", month, last + 1) << 2023 << month << last + 1 << 12 << 0 << 0 << false;
        }
        // Leap years: divisible by 4, not by 100 unless by 400 (2000 is).
        QTest::newRow("2000-02-29") << 2000 << 2 << 29 << 0 << 0 << 0 << true;
        // 2000 is the only year of the range divisible by 100. A check that stopped at the 100
        // rule would give its February 28 days and fail the row above.
        QTest::newRow("2000-02-30") << 2000 << 2 << 30 << 0 << 0 << 0 << false;
        QTest::newRow("2004-02-29") << 2004 << 2 << 29 << 0 << 0 << 0 << true;
        QTest::newRow("2024-02-29") << 2024 << 2 << 29 << 0 << 0 << 0 << true;
        QTest::newRow("2096-02-29") << 2096 << 2 << 29 << 0 << 0 << 0 << true;
        QTest::newRow("2097-02-29") << 2097 << 2 << 29 << 0 << 0 << 0 << false;
        QTest::newRow("2099-02-29") << 2099 << 2 << 29 << 0 << 0 << 0 << false;
        QTest::newRow("2024-04-31") << 2024 << 4 << 31 << 0 << 0 << 0 << false;

        QTest::newRow("first moment") << 2000 << 1 << 1 << 0 << 0 << 0 << true;
        QTest::newRow("last moment") << 2099 << 12 << 31 << 23 << 59 << 59 << true;
        // One second before the first moment; the next row is one second after the last.
        QTest::newRow("year 1999") << 1999 << 12 << 31 << 23 << 59 << 59 << false;
        QTest::newRow("year 2100") << 2100 << 1 << 1 << 0 << 0 << 0 << false;
        QTest::newRow("year 65535") << 65535 << 1 << 1 << 0 << 0 << 0 << false;
        QTest::newRow("month 0") << 2024 << 0 << 1 << 0 << 0 << 0 << false;
        QTest::newRow("month 13") << 2024 << 13 << 1 << 0 << 0 << 0 << false;
        QTest::newRow("month 255") << 2024 << 255 << 1 << 0 << 0 << 0 << false;
        QTest::newRow("day 0") << 2024 << 1 << 0 << 0 << 0 << 0 << false;
        QTest::newRow("day 255") << 2024 << 1 << 255 << 0 << 0 << 0 << false;
        QTest::newRow("hour 24") << 2024 << 1 << 1 << 24 << 0 << 0 << false;
        QTest::newRow("minute 60") << 2024 << 1 << 1 << 0 << 60 << 0 << false;
        QTest::newRow("second 60") << 2024 << 1 << 1 << 0 << 0 << 60 << false;
    }

    void meterTime()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(bool, valid);
        Measurement m = sampleMeasurement();
        m.meterTime = {year, month, day, hour, minute, second};
        const auto decoded = decodeMeasurement(encodeMeasurement(m));
        QCOMPARE(bool(decoded), valid);
        // The result is encoded again, so the date must come back unchanged and not merely be
        // accepted.
        if (valid)
            QCOMPARE(encodeMeasurement(*decoded), encodeMeasurement(m));
    }

    // StoredEnd's count (0 ... 999) and SendStored's first location
    // (1 ... 999, or none for 1): two bytes, or none for SendStored only.
    void storedPayloads_data()
    {
        QTest::addColumn<bool>("request");
        QTest::addColumn<std::vector<std::uint8_t>>("payload");
        QTest::addColumn<int>("decoded"); // -1: rejected
        QTest::newRow("end: no bytes") << false << bytes({}) << -1;
        QTest::newRow("end: 1 byte") << false << bytes({5}) << -1;
        QTest::newRow("end: 3 bytes") << false << bytes({5, 0, 0}) << -1;
        QTest::newRow("end: 0") << false << bytes({0, 0}) << 0;
        // Low byte first: 0xE7 + 3 * 256 = 231 + 768 = 999, the highest allowed. With 0xE8 it is
        // 1000.
        QTest::newRow("end: 999") << false << bytes({0xE7, 0x03}) << 999;
        QTest::newRow("end: 1000") << false << bytes({0xE8, 0x03}) << -1;
        QTest::newRow("end: 65535") << false << bytes({0xFF, 0xFF}) << -1;
        QTest::newRow("request: no bytes") << true << bytes({}) << 1;
        QTest::newRow("request: 1 byte") << true << bytes({5}) << -1;
        QTest::newRow("request: 3 bytes") << true << bytes({5, 0, 0}) << -1;
        // Zero is a possible count of stored readings but not a location, as locations start at 1.
        QTest::newRow("request: 0") << true << bytes({0, 0}) << -1;
        QTest::newRow("request: 1") << true << bytes({1, 0}) << 1;
        QTest::newRow("request: 999") << true << bytes({0xE7, 0x03}) << 999;
        QTest::newRow("request: 1000") << true << bytes({0xE8, 0x03}) << -1;
    }

    void storedPayloads()
    {
        QFETCH(bool, request);
        QFETCH(std::vector<std::uint8_t>, payload);
        QFETCH(int, decoded);
        // -1 lies outside both valid ranges, so it can stand for a refusal without hiding a
        // decoded value.
        const std::optional<int> value = request ? decodeStoredRequest(payload) : decodeStoredEnd(payload);
        QCOMPARE(value.value_or(-1), decoded);
    }

    // A frame's length byte counts type and payload, 1 ... 64. Outside that
    // the frame is dropped by its first sync byte, and the good frame after
    // it is still found, whether the stream comes whole or byte by byte.
    void frameLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("valid");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("2") << 2 << true;
        // The longest frame: 2 sync bytes, the length byte, 64 of body and 2 of CRC make 69 bytes.
        QTest::newRow("64") << 64 << true;
        QTest::newRow("65") << 65 << false;
        QTest::newRow("255") << 255 << false;
    }

    void frameLength()
    {
        QFETCH(int, length);
        QFETCH(bool, valid);
        const QByteArray stream = frameOfLength(length) + frame("7.77");
        const QStringList texts = valid ? QStringList{"?", "7.77"} : QStringList{"7.77"};
        // The empty list feeds the stream whole; the other has a 1 for each byte. Each way gets a
        // new decoder, so the drop count starts at zero.
        for (const QList<int> &chunks : {QList<int>(), QVector<int>(stream.size(), 1).toList()}) {
            FrameDecoder decoder;
            QCOMPARE(decodeTexts(stream, chunks, decoder), texts);
            // A bad frame counts once. The bytes passed over while searching for the next frame
            // must not add to the count.
            QCOMPARE(decoder.droppedFrames(), std::size_t(valid ? 0 : 1));
            QCOMPARE(decoder.bufferedBytes(), std::size_t(0));
        }
    }

    void stream_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<QStringList>("texts");

        const QByteArray a = frame("1.00"), b = frame("2.00"), c = frame("3.00");
        QTest::newRow("one frame") << a << QList<int>() << QStringList{"1.00"};
        // Covers each inner cut, 1 ... 58 of 59 bytes: between the sync bytes, before the length,
        // inside the payload and between the CRC bytes.
        for (int split = 1; split < a.size(); ++split)
            QTest::addRow("split at byte %d", split) << a << QList<int>{split} << QStringList{"1.00"};
        QList<int> singles;
        for (int i = 0; i < a.size() * 3; ++i)
            singles << 1;
        QTest::newRow("one byte per chunk") << a + b + c << singles << QStringList{"1.00", "2.00", "3.00"};
        QTest::newRow("three in one chunk") << a + b + c << QList<int>() << QStringList{"1.00", "2.00", "3.00"};
        // The first chunk ends 7 bytes into b and the second 7 bytes into c, so both leave the
        // start of another frame waiting.
        QTest::newRow("split across two frames") << a + b + c << QList<int>{a.size() + 7, b.size()} << QStringList{"1.00", "2.00", "3.00"};

        // The 15 bytes include the literal's closing NUL. Inside are the sync bytes in the wrong
        // order and 0xAA without 0x55 after it, neither of which starts a frame.
        const QByteArray garbage("\x00\xFF\x55\xAA\x13\xAA\x00garbage", 15);
        QTest::newRow("garbage before and between") << garbage + a + garbage + b + garbage
                                                    << QList<int>{5, 40} << QStringList{"1.00", "2.00"};

        QByteArray badCrc = b;
        badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x01);
        QTest::newRow("corrupted crc") << a + badCrc + c << QList<int>() << QStringList{"1.00", "3.00"};
        QByteArray badBody = b;
        // Byte 20 is the payload's byte 16, after two sync bytes, the length and the type. The
        // chunk of 70 ends 11 bytes into this frame.
        badBody[20] = char(badBody.at(20) ^ 0x40);
        QTest::newRow("corrupted body") << a + badBody + c << QList<int>{70} << QStringList{"1.00", "3.00"};

        // The header promises 59 bytes but only 30 come, so the first 29 of b are taken for the
        // rest. Once the CRC fails, the decoder must search the bytes it already holds, or b is
        // lost.
        QTest::newRow("truncated frame then a good one") << a.left(30) + b << QList<int>{30} << QStringList{"2.00"};
        QTest::newRow("truncated header then a good one") << a.left(3) + b << QList<int>() << QStringList{"2.00"};
        QTest::newRow("false sync with an impossible length")
            << QByteArray("\xAA\x55\xF0", 3) + a << QList<int>{2} << QStringList{"1.00"};
        // 0x40 claims a body of 64, so 69 bytes in all: the three here, the whole of a and 7 bytes
        // of b. Both frames must be found again after the CRC fails.
        QTest::newRow("false sync claiming a long frame")
            << QByteArray("\xAA\x55\x40", 3) + a + b << QList<int>{3, 1} << QStringList{"1.00", "2.00"};

        const std::vector<std::uint8_t> command = encodeFrame(StopStream);
        QTest::newRow("a command frame is passed on")
            << QByteArray(reinterpret_cast<const char *>(command.data()), int(command.size())) + a
            << QList<int>() << QStringList{"?", "1.00"};
    }

    void stream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<int>, chunks);
        QFETCH(QStringList, texts);
        FrameDecoder decoder;
        QCOMPARE(decodeTexts(stream, chunks, decoder), texts);
        QCOMPARE(decoder.bufferedBytes(), std::size_t(0));
    }

    void randomBytesStayBounded()
    {
        QRandomGenerator random(20240229);
        FrameDecoder decoder;
        std::size_t readings = 0;
        std::size_t largest = 0;
        QByteArray chunk;
        for (int round = 0; round < 2000; ++round) {
            // The upper bound is exclusive, so a chunk has 1 ... 1024 bytes, about a million over
            // all rounds. The fixed seed makes a failure repeatable.
            chunk.resize(int(random.bounded(1, 1025)));
            for (char &c : chunk) // bias towards the sync bytes to exercise resync
                c = char(random.bounded(8) == 0 ? (random.bounded(2) ? Sync0 : Sync1) : random.bounded(256));
            for (const Message &m : decoder.feed(reinterpret_cast<const std::uint8_t *>(chunk.constData()), std::size_t(chunk.size())))
                readings += m.type == Reading && decodeMeasurement(m.payload) ? 1 : 0;
            largest = qMax(largest, decoder.bufferedBytes());
        }
        // Random bytes match a 16-bit CRC about once in 65536 tries, so a chance message is
        // possible. Readings are counted instead, as they must also pass the type, size and field
        // checks.
        QCOMPARE(readings, std::size_t(0));
        QVERIFY(largest <= MaxFrameSize);
        QVERIFY(decoder.droppedFrames() > 0);

        // The decoder still reads a good frame after all of that.
        FrameDecoder fresh = decoder;
        // The copied decoder still holds what the random bytes left, perhaps the start of a long
        // frame. The zero bytes complete such a frame and contain no sync byte, so the good frame
        // is not swallowed.
        const QByteArray good = QByteArray(MaxFrameSize, '\0') + frame("9.99");
        QCOMPARE(decodeTexts(good, {}, fresh), QStringList{"9.99"});
    }

    void hugeChunkOfGarbage()
    {
        FrameDecoder decoder;
        // 1 << 20 is 1048576 first sync bytes in one call, each a possible start. A search that
        // moved the rest up for each byte dropped would move about half a million million bytes.
        const QByteArray garbage = QByteArray(1 << 20, char(Sync0)) + frame("4.20");
        QCOMPARE(decodeTexts(garbage, {}, decoder), QStringList{"4.20"});
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
