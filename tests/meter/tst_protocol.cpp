#include "measurementfixture.h"

#include <framedecoder.h>

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using namespace hx402r;

Q_DECLARE_METATYPE(std::function<void(Measurement &)>)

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
        QStringList texts;
        int pos = 0;
        auto feed = [&](int size) {
            const auto messages = decoder.feed(reinterpret_cast<const std::uint8_t *>(stream.constData()) + pos, std::size_t(size));
            pos += size;
            for (const Message &m : messages) {
                const auto reading = decodeMeasurement(m.payload);
                texts << (m.type == Reading && reading ? QString::fromStdString(reading->text) : QStringLiteral("?"));
            }
        };
        for (int size : chunks)
            feed(qMin(size, stream.size() - pos));
        feed(stream.size() - pos);
        return texts;
    }

    static QByteArray frame(const char *text)
    {
        Measurement m = sampleMeasurement();
        m.text = text;
        return frameBytes(m);
    }

private Q_SLOTS:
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
        const std::vector<std::uint8_t> start = encodeFrame(StartStream);
        QCOMPARE(start.size(), std::size_t(6));
        QCOMPARE(int(start[2]), 1);
        QCOMPARE(int(start[3]), int(StartStream));
        QVERIFY(encodeFrame(Reading, std::vector<std::uint8_t>(MaxBody)).empty());
    }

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
        std::vector<std::uint8_t> payload = encodeMeasurement(sampleMeasurement());
        QVERIFY(!decodeMeasurement(std::vector<std::uint8_t>(payload.begin(), payload.end() - 1)));
        payload[3] = MaxTextSize + 1; // text length
        QVERIFY(!decodeMeasurement(payload));
        payload = encodeMeasurement(sampleMeasurement());
        payload[2] |= 0x80; // unknown flag
        QVERIFY(!decodeMeasurement(payload));
    }

    void stream_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<QStringList>("texts");

        const QByteArray a = frame("1.00"), b = frame("2.00"), c = frame("3.00");
        QTest::newRow("one frame") << a << QList<int>() << QStringList{"1.00"};
        for (int split = 1; split < a.size(); ++split)
            QTest::addRow("split at byte %d", split) << a << QList<int>{split} << QStringList{"1.00"};
        QList<int> singles;
        for (int i = 0; i < a.size() * 3; ++i)
            singles << 1;
        QTest::newRow("one byte per chunk") << a + b + c << singles << QStringList{"1.00", "2.00", "3.00"};
        QTest::newRow("three in one chunk") << a + b + c << QList<int>() << QStringList{"1.00", "2.00", "3.00"};
        QTest::newRow("split across two frames") << a + b + c << QList<int>{a.size() + 7, b.size()} << QStringList{"1.00", "2.00", "3.00"};

        const QByteArray garbage("\x00\xFF\x55\xAA\x13\xAA\x00garbage", 15);
        QTest::newRow("garbage before and between") << garbage + a + garbage + b + garbage
                                                    << QList<int>{5, 40} << QStringList{"1.00", "2.00"};

        QByteArray badCrc = b;
        badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x01);
        QTest::newRow("corrupted crc") << a + badCrc + c << QList<int>() << QStringList{"1.00", "3.00"};
        QByteArray badBody = b;
        badBody[20] = char(badBody.at(20) ^ 0x40);
        QTest::newRow("corrupted body") << a + badBody + c << QList<int>{70} << QStringList{"1.00", "3.00"};

        QTest::newRow("truncated frame then a good one") << a.left(30) + b << QList<int>{30} << QStringList{"2.00"};
        QTest::newRow("truncated header then a good one") << a.left(3) + b << QList<int>() << QStringList{"2.00"};
        QTest::newRow("false sync with an impossible length")
            << QByteArray("\xAA\x55\xF0", 3) + a << QList<int>{2} << QStringList{"1.00"};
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
            chunk.resize(int(random.bounded(1, 1025)));
            for (char &c : chunk) // bias towards the sync bytes to exercise resync
                c = char(random.bounded(8) == 0 ? (random.bounded(2) ? Sync0 : Sync1) : random.bounded(256));
            for (const Message &m : decoder.feed(reinterpret_cast<const std::uint8_t *>(chunk.constData()), std::size_t(chunk.size())))
                readings += m.type == Reading && decodeMeasurement(m.payload) ? 1 : 0;
            largest = qMax(largest, decoder.bufferedBytes());
        }
        QCOMPARE(readings, std::size_t(0));
        QVERIFY(largest <= MaxFrameSize);
        QVERIFY(decoder.droppedFrames() > 0);

        // The decoder still reads a good frame after all of that.
        FrameDecoder fresh = decoder;
        const QByteArray good = QByteArray(MaxFrameSize, '\0') + frame("9.99");
        QCOMPARE(decodeTexts(good, {}, fresh), QStringList{"9.99"});
    }

    void hugeChunkOfGarbage()
    {
        FrameDecoder decoder;
        const QByteArray garbage = QByteArray(1 << 20, char(Sync0)) + frame("4.20");
        QCOMPARE(decodeTexts(garbage, {}, decoder), QStringList{"4.20"});
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
