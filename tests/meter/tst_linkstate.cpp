#include <replywatch.h>
#include <storedledger.h>

#include <QtTest>

// What the meter plug-in remembers about the link: the stored readings it
// has delivered (StoredLedger) and the requests still unanswered
// (ReplyWatch), on plain data and a test clock.
class TestLinkState : public QObject
{
    Q_OBJECT

private:
    struct Connection
    {
        int firstAsked = 0;
        QString delivered;
    };

    static std::vector<std::uint8_t> payload(QChar content, int location)
    {
        return {std::uint8_t(content.toLatin1()), std::uint8_t(location)};
    }

    // One connection to an instrument whose memory holds one reading per
    // letter: the transfers it asks for, and the follow-ups the ledger asks
    // for after StoredEnd (at most three, as the plug-in does). The locations
    // in `lost` are lost on the line in the first transfer.
    static Connection connect(StoredLedger &ledger, const QString &memory, const QString &lost = {})
    {
        Connection result;
        int first = ledger.firstToAsk();
        result.firstAsked = first;
        for (int transfer = 0; first > 0 && transfer < 4; ++transfer) {
            ledger.asked(first);
            for (int location = first; location <= memory.size(); ++location) {
                if (transfer == 0 && lost.contains(QString::number(location)))
                    continue;
                const QChar content = memory.at(location - 1);
                if (ledger.admit(payload(content, location), location))
                    result.delivered += content;
            }
            first = ledger.finished(memory.size());
        }
        return result;
    }

private Q_SLOTS:
    // Each reading reaches the tables once per run, whatever happens to the
    // memory between connections; only the last connection is checked.
    void storedOnce_data()
    {
        QTest::addColumn<QStringList>("memories"); // the memory at each connection
        QTest::addColumn<QString>("lost");         // lost in the last one
        QTest::addColumn<int>("firstAsked");       // by the last one
        QTest::addColumn<QString>("delivered");    // by the last one
        QTest::newRow("first connection") << QStringList{"ABC"} << "" << 1 << "ABC";
        QTest::newRow("connect again") << QStringList{"ABC", "ABC"} << "" << 3 << "";
        QTest::newRow("stored between connects") << QStringList{"ABC", "ABCD"} << "" << 3 << "D";
        QTest::newRow("three connects") << QStringList{"AB", "ABC", "ABC"} << "" << 3 << "";
        QTest::newRow("empty memory") << QStringList{"", ""} << "" << 1 << "";
        QTest::newRow("memory cleared and refilled") << QStringList{"ABC", "XY"} << "" << 3 << "XY";
        QTest::newRow("another instrument") << QStringList{"ABC", "XYZW"} << "" << 3 << "ZWXY";
        QTest::newRow("back to the first instrument") << QStringList{"ABC", "XYZW", "ABC"} << "" << 4 << "";
        QTest::newRow("a reading lost on the line") << QStringList{"ABCDE"} << "3" << 1 << "ABDEC";
        QTest::newRow("the reading asked again is lost") << QStringList{"ABC", "ABCD"} << "3" << 3 << "D";
        QTest::newRow("all lost, then fetched") << QStringList{"ABC"} << "123" << 1 << "ABC";
    }

    void storedOnce()
    {
        QFETCH(QStringList, memories);
        QFETCH(QString, lost);
        QFETCH(int, firstAsked);
        QFETCH(QString, delivered);
        StoredLedger ledger;
        Connection last;
        for (int i = 0; i < memories.size(); ++i)
            last = connect(ledger, memories.at(i), i + 1 == memories.size() ? lost : QString());
        QCOMPARE(last.firstAsked, firstAsked);
        QCOMPARE(last.delivered, delivered);
    }

    // A script of steps at test-clock times: "s" start, "h" heard, "x" stop,
    // "p" poll with the expected result (N nothing, A ask again, G give up).
    void replyWatch_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("quiet too short") << "s0 p2999N";
        QTest::newRow("asks again after the quiet time") << "s0 p3000A p5999N p6000A";
        QTest::newRow("gives up after three, once") << "s0 p3000A p6000A p9000A p12000G p15000N p99000N";
        QTest::newRow("an answer starts it over") << "s0 h2000 p4000N p5000A";
        QTest::newRow("an answer after giving up") << "s0 p3000A p6000A p9000A p12000G h13000 p16000A";
        QTest::newRow("stopped") << "s0 x1000 p5000N";
        QTest::newRow("never started") << "p5000N";
        QTest::newRow("started again") << "s0 p3000A p6000A p9000A s9500 p12500A p15500A p18500A p21500G";
    }

    void replyWatch()
    {
        QFETCH(QString, script);
        ReplyWatch watch(3000, 3);
        for (const QString &step : script.split(QLatin1Char(' '))) {
            const QChar op = step.at(0);
            const bool polled = op == QLatin1Char('p');
            const std::int64_t at = step.mid(1, step.size() - (polled ? 2 : 1)).toLongLong();
            if (op == QLatin1Char('s'))
                watch.start(at);
            else if (op == QLatin1Char('h'))
                watch.heard(at);
            else if (op == QLatin1Char('x'))
                watch.stop();
            else {
                const ReplyWatch::Due due = watch.poll(at);
                const char shown = due == ReplyWatch::Due::AskAgain ? 'A' : due == ReplyWatch::Due::GiveUp ? 'G' : 'N';
                QVERIFY2(shown == step.back().toLatin1(), qPrintable(step));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLinkState)
#include "tst_linkstate.moc"
