/*
 * Checks the journal's text lines and its reader in memory, with no window and no file. A small
 * builder writes a version line, row lines and deletion lines into a byte array, and notes where
 * each line ends and which fields each row held. The tests cut, alter or extend those bytes, pass
 * them through the reader and compare the rows that come back with the noted fields. Records are
 * compared as joined field text, since each read creates new record objects.
 */
#include "journal/journalformat.h"
#include "journal/journalreader.h"
#include "journalrecords.h"

#include <dmmdata.h>

#include <QBuffer>
#include <QtTest>

#include <memory>

// The journal's lines and its reader, on buffers: what a row's line brings
// back, and what a cut, damaged or foreign journal gives.
namespace {

// A journal built in memory beside what a reader should return. The version line goes in first, so
// lineEnds.at(0) is its end, and while only rows are added, row k lies between lineEnds.at(k) and
// lineEnds.at(k + 1). A deletion line adds an end but no entry in rows, and rows already noted
// stay there.
struct Journal
{
    QByteArray bytes;
    QList<qint64> lineEnds; // the offset after each line's end
    QStringList rows;       // the fields of every row written, in order

    Journal() { add(JournalFormat::versionLine()); }
    void add(const QByteArray &line)
    {
        bytes += line;
        lineEnds << bytes.size();
    }
    void addRow(int i)
    {
        const std::unique_ptr<DmmData> record(JournalRecords::reading(i));
        add(JournalFormat::rowLine(*record));
        rows << JournalRecords::fieldsOf(*record);
    }
};

Journal journalOf(int rows)
{
    Journal journal;
    for (int i = 0; i < rows; ++i)
        journal.addRow(i);
    return journal;
}

// QBuffer needs a byte array it can point to, hence the local copy. It is declared before the
// buffer so that it outlives it.
JournalContents read(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readJournal(buffer);
}

QStringList fieldsOf(const JournalContents &contents)
{
    QStringList rows;
    for (const JournalContents::Row &row : contents.rows)
        rows << JournalRecords::fieldsOf(*row.record);
    return rows;
}

} // namespace

class TestJournalFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowComesBackWhole_data()
    {
        QTest::addColumn<QString>("valueText");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("nullTimes");
        QTest::newRow("plain") << QStringLiteral("12.5") << QStringLiteral("M") << false;
        // The value holds a real tab, a backslash followed by the letter t, a line feed and a
        // carriage return. Reading must tell the real tab from the typed one.
        QTest::newRow("separators and escapes") << QStringLiteral("a\tb\\t\nc\r") << QStringLiteral("\\") << false;
        QTest::newRow("not ASCII") << QStringLiteral("µΩ°") << QStringLiteral("Ω") << false;
        QTest::newRow("empty texts, no times") << QString() << QString() << true;
    }

    void rowComesBackWhole()
    {
        QFETCH(QString, valueText);
        QFETCH(QString, prefix);
        QFETCH(bool, nullTimes);
        // Six readings take in live resistance, stored resistance and voltage twice each.
        for (int i = 0; i < 6; ++i) {
            const std::unique_ptr<DmmData> record(JournalRecords::reading(i));
            record->setValueText(valueText);
            record->setUnitPrefix(prefix);
            record->setCurrentPrefix(prefix);
            if (nullTimes) {
                record->setTimestamp(QDateTime());
                record->setMeterDateTime(QDateTime());
            }
            const QByteArray line = JournalFormat::rowLine(*record);
            QVERIFY(line.endsWith('\n'));
            // The only line feed is the one that ends the line, so one inside a text must have
            // been escaped. Otherwise the reader would split the row in two.
            QCOMPARE(line.count('\n'), 1);
            JournalFormat::Entry entry;
            QVERIFY2(JournalFormat::parse(line.chopped(1), entry), line.constData());
            QCOMPARE(entry.kind, JournalFormat::Entry::Kind::Row);
            QCOMPARE(entry.table, JournalFormat::tableOf(*record));
            QCOMPARE(JournalRecords::fieldsOf(*entry.row), JournalRecords::fieldsOf(*record));
            // The compared field text holds no time zone, so a time returned in UTC with the same
            // digits would pass the comparison above.
            QCOMPARE(entry.row->timestamp().timeSpec(), Qt::LocalTime);
        }
    }

    void storedIdentityIgnoresOnlyThePcTime()
    {
        const std::unique_ptr<DmmData> a(JournalRecords::reading(1));
        const std::unique_ptr<DmmData> b(JournalRecords::reading(1));
        b->setTimestamp(a->timestamp().addSecs(3600));
        QCOMPARE(JournalFormat::storedIdentity(*a), JournalFormat::storedIdentity(*b));
        // Reading 1 has the load values 0, 0, 1. Changing just the last one to 9 must give another
        // identity.
        b->setLoadState({true, {0, 0, 9}});
        QVERIFY(JournalFormat::storedIdentity(*a) != JournalFormat::storedIdentity(*b));
    }

    // Cut at every byte of the last three lines: every whole line comes
    // back, and the record is damaged exactly when a part of a line is left.
    void cutAtEveryByte()
    {
        const Journal journal = journalOf(10);
        // Ten rows and the version line give 11 ends. The fourth from last, index 7, is the end of
        // row 6, so the cuts run through rows 7, 8 and 9.
        const qint64 from = journal.lineEnds.at(journal.lineEnds.size() - 4);
        for (qint64 cut = from; cut <= journal.bytes.size(); ++cut) {
            const JournalContents contents = read(journal.bytes.left(int(cut)));
            // Counts whole rows, not lines. The version line is whole at every cut tried here, so
            // a cut right at the start of row 7 gives 7.
            int whole = 0;
            while (whole + 1 < journal.lineEnds.size() && journal.lineEnds.at(whole + 1) <= cut)
                ++whole;
            const QString where = QStringLiteral("cut at %1").arg(cut);
            QVERIFY2(fieldsOf(contents) == journal.rows.mid(0, whole), qPrintable(where));
            QVERIFY2(contents.damaged == !journal.lineEnds.contains(cut), qPrintable(where));
            QVERIFY2(contents.wholeLength == journal.lineEnds.at(whole), qPrintable(where));
        }
    }

    // A journal cut inside its first line was still being made: nothing to
    // recover, nothing damaged.
    void cutInTheVersionLine()
    {
        const QByteArray version = JournalFormat::versionLine();
        // Cut 0 is an empty journal, and the last cut lacks just the line's final byte.
        for (int cut = 0; cut < version.size(); ++cut) {
            const JournalContents contents = read(version.left(cut));
            QVERIFY(contents.rows.empty());
            QVERIFY2(!contents.damaged, qPrintable(QString::number(cut)));
            QCOMPARE(contents.wholeLength, 0);
        }
    }

    // Each case gives the bytes and how many leading rows must survive. Where good rows follow the
    // damage they must not come back: reading stops at the first bad line, so head, a bad line and
    // tail give 3 rows, not 6.
    void damagedKinds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        const Journal j = journalOf(6);
        // Line n counted with the version line as 0, so line(4) is row 3, the first row of tail.
        auto line = [&j](int n) { return j.bytes.mid(int(j.lineEnds.at(n - 1)), int(j.lineEnds.at(n) - j.lineEnds.at(n - 1))); };
        const QByteArray head = j.bytes.left(int(j.lineEnds.at(3))); // version line and rows 0 … 2
        const QByteArray tail = j.bytes.mid(int(j.lineEnds.at(3)));
        QByteArray flipped = line(4);
        flipped[10] = char(flipped[10] ^ 0x01);
        QByteArray badCheck = line(4);
        badCheck[badCheck.size() - 2] = badCheck.at(badCheck.size() - 2) == '0' ? '1' : '0';
        // Lines whose check is right but whose fields are not.
        auto checked = [](const QByteArray &fields) {
            // A tab, eight hex digits and the line feed make 10 bytes, which is why chopped(10)
            // below leaves a line's bare fields. With a matching check, the fields themselves must
            // be what the reader refuses.
            return fields + '\t' + QByteArray::number(JournalFormat::crc32(fields.constData(), fields.size()), 16).rightJustified(8, '0') + '\n';
        };
        QTest::newRow("a flipped bit") << head + flipped + tail << 3;
        QTest::newRow("a wrong check") << head + badCheck + tail << 3;
        QTest::newRow("check in capitals") << head + line(4).toUpper() + tail << 3;
        QTest::newRow("garbage after the rows") << j.bytes + QByteArray("\x01\xff garbage\n\n", 12) << 6;
        QTest::newRow("an empty line") << head + "\n" + tail << 3;
        QTest::newRow("a line of CR LF") << head + line(4).replace('\n', "\r\n") + tail << 3;
        QTest::newRow("too few fields") << head + checked("R\tLive\t1") + tail << 3;
        QTest::newRow("a deletion of no table") << head + checked("D\tX") + tail << 3;
        QTest::newRow("not UTF-8") << head + checked(line(4).chopped(10).replace("Live", "Li\xff\xfe")) + tail << 3;
        // Reading 3 is stamped 23:59:03.010 on 31 December, so the date to be replaced is in its
        // line.
        QTest::newRow("a month 13") << head + checked(line(4).chopped(10).replace("2026-12-31", "2026-13-31")) + tail << 3;
        QTest::newRow("a huge line") << head + QByteArray(1 << 20, 'x') + "\n" + tail << 3;
        QTest::newRow("another version") << QByteArray("meterview journal 2\n") + tail << 0;
        QTest::newRow("no version line") << tail << 0;
        // The length is given because a plain C string would end at the first zero byte.
        QTest::newRow("only garbage") << QByteArray("\0\0\0\xff", 4) << 0;
    }

    void damagedKinds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        const JournalContents contents = read(bytes);
        // Readings depend on their number alone, so a freshly built journal supplies the expected
        // rows.
        QCOMPARE(fieldsOf(contents), journalOf(rows).rows);
        QVERIFY(contents.damaged);
    }

    // A deletion drops the rows of its table written before it, and only those.
    void deletionLines()
    {
        Journal j;
        j.addRow(0); // resistance
        j.addRow(2); // voltage
        j.add(JournalFormat::deletionLine(RecordTable::Resistance));
        j.addRow(3); // resistance
        j.addRow(5); // voltage
        j.add(JournalFormat::deletionLine(RecordTable::Voltage));
        j.addRow(4); // resistance (stored)
        const JournalContents contents = read(j.bytes);
        // Indexes follow the order of writing, not the reading numbers: 2 is reading 3, written
        // after the resistance deletion, and 4 is reading 4. Readings 2 and 5 both precede the
        // voltage deletion and go.
        QCOMPARE(fieldsOf(contents), (QStringList{j.rows.at(2), j.rows.at(4)}));
        QVERIFY(!contents.damaged);
        QCOMPARE(contents.wholeLength, j.bytes.size());
    }

    // A huge file of garbage is given up after one line's worth: the reader
    // neither reads it all nor holds it.
    void hugeGarbageIsNotReadThrough()
    {
        // Two good rows, then 64 MiB without a single line feed, so a reader looking for the
        // line's end without a limit would take in all of it.
        QByteArray huge = journalOf(2).bytes + QByteArray(64 << 20, 'x');
        QBuffer buffer(&huge);
        buffer.open(QIODevice::ReadOnly);
        const JournalContents contents = readJournal(buffer);
        QCOMPARE(contents.rows.size(), size_t(2));
        QVERIFY(contents.damaged);
        // The reader must have stopped within the first 1 MiB.
        QVERIFY2(buffer.pos() < (1 << 20), qPrintable(QString::number(buffer.pos())));
    }
};

QTEST_GUILESS_MAIN(TestJournalFormat)
#include "tst_journalformat.moc"
