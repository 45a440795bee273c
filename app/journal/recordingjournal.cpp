/*
 * Keeps the rows of a running recording on disk so that they outlive a crash. start() takes a
 * journal file, returns the rows found in it and cuts it back to its last whole line. append() and
 * tableCleared() then change the file, and each change arms a single-shot timer whose syncNow()
 * flushes it. The first error is kept in why, and from then on no more lines are written.
 */
#include "recordingjournal.h"

#include "journalreader.h"

#include <dmmdata.h>

#include <QFile>

namespace {

// The longest a written line waits for the disk while rows arrive.
constexpr int SyncIntervalMs = 1000;

} // namespace

RecordingJournal::RecordingJournal(QObject *parent)
    : QObject(parent)
{
    rowBuffer.reserve(512);
    syncTimer.setSingleShot(true);
    syncTimer.setInterval(SyncIntervalMs);
    connect(&syncTimer, &QTimer::timeout, this, &RecordingJournal::syncNow);
}

QString RecordingJournal::pathOf(const QString &folder, int number)
{
    return folder + (number == 1 ? QStringLiteral("/recording.journal")
                                 : QStringLiteral("/recording-%1.journal").arg(number));
}

JournalContents RecordingJournal::start(const QString &folder)
{
    // InUse as the starting value lets the loop run; any other result, success or a real error,
    // ends the search. With journals 1 and 2 held, the third pass takes recording-3.journal.
    JournalFile::Error error = JournalFile::Error::InUse;
    for (int number = 1; number <= MaxPrograms && error == JournalFile::Error::InUse; ++number) {
        error = file.open(pathOf(folder, number));
        if (error == JournalFile::Error::None)
            journalPath = pathOf(folder, number);
    }
    if (error != JournalFile::Error::None) {
        why = error;
        return {};
    }
    JournalContents contents;
    QFile left(journalPath);
    if (left.open(QIODevice::ReadOnly))
        contents = readJournal(left);
    left.close();
    // New rows follow the last whole line; a journal with none starts over.
    if (contents.wholeLength > 0) {
        // With 900 whole bytes in a file of 950, the last 50 are cut off. Otherwise the next row
        // would join the torn line, and a later read would stop there.
        if (file.size() > contents.wholeLength && !file.truncate(contents.wholeLength))
            fail(JournalFile::Error::Other);
    } else if (!file.truncate(0)) {
        fail(JournalFile::Error::Other);
    } else {
        write(JournalFormat::versionLine());
    }
    return contents;
}

bool RecordingJournal::othersRunningIn(const QString &folder) const
{
    for (int number = 1; number <= MaxPrograms; ++number) {
        const QString other = pathOf(folder, number);
        // The own journal is left out, since this program holds it itself.
        if (other != journalPath && JournalFile::heldElsewhere(other))
            return true;
    }
    return false;
}

void RecordingJournal::append(const DmmData &record)
{
    if (why != JournalFile::Error::None)
        return;
    // One buffer for every row's line: no allocation a row.
    rowBuffer.resize(0);
    JournalFormat::appendRowLine(rowBuffer, record);
    write(rowBuffer);
}

void RecordingJournal::tableCleared(RecordTable table, bool bothEmpty)
{
    if (!bothEmpty) {
        // The other table's rows share the file, so a line marks the deletion instead of the file
        // being cut.
        write(JournalFormat::deletionLine(table));
        return;
    }
    if (why != JournalFile::Error::None)
        return;
    if (!file.truncate(JournalFormat::versionLine().size()))
        fail(JournalFile::Error::Other);
    else if (!syncTimer.isActive())
        syncTimer.start();
}

void RecordingJournal::discard()
{
    syncTimer.stop();
    file.remove();
    journalPath.clear();
}

void RecordingJournal::write(const QByteArray &line)
{
    if (why != JournalFile::Error::None)
        return;
    const JournalFile::Error error = file.append(line.constData(), line.size());
    if (error != JournalFile::Error::None) {
        fail(error);
        return;
    }
    // A running timer is left alone: restarting it for rows that arrive faster than its interval
    // would put the flush off for as long as they come.
    if (!syncTimer.isActive())
        syncTimer.start();
}

void RecordingJournal::fail(JournalFile::Error error)
{
    if (why != JournalFile::Error::None)
        return;
    why = error;
    syncTimer.stop();
    emit failed(error);
}

void RecordingJournal::syncNow()
{
    ++syncs;
    if (!file.sync())
        fail(JournalFile::Error::Other);
}
