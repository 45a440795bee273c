#pragma once

#include "journalfile.h"
#include "journalformat.h"

#include <QObject>
#include <QTimer>

struct JournalContents;
class DmmData;

// The recording journal of one main window: every recorded row appended to a
// journal file of its own beside options.xml as it enters its table, handed
// to the disk at most once a second while rows arrive, deleted when the run
// ends cleanly and read back at the start after a run that did not.
//
// Several programs in one folder each take a journal of their own: the first
// whose file no running program holds. What a run leaves in that file is the
// record the next program to take it recovers. When the journal can not be
// written (a full disk, a read-only folder, every journal held), recording
// goes on without it and failed() says why, once.
class RecordingJournal : public QObject
{
    Q_OBJECT

public:
    explicit RecordingJournal(QObject *parent = nullptr);

    // The journal files of a folder, in the order programs take them.
    static QString pathOf(const QString &folder, int number);
    static constexpr int MaxPrograms = 16;

    // Takes a journal in folder and returns the rows of the run that left
    // it; the journal goes on after that run's whole lines.
    JournalContents start(const QString &folder);
    // The path of the journal taken; empty when none.
    QString path() const { return journalPath; }
    // Whether another program of ours runs in folder.
    bool othersRunningIn(const QString &folder) const;

    void append(const DmmData &record);
    // A table's rows were deleted; with both tables empty now, the journal
    // holds nothing any more.
    void tableCleared(RecordTable table, bool bothEmpty);
    // The run ends cleanly: the journal is deleted.
    void discard();

    // Why rows are not kept on disk; None while they are.
    JournalFile::Error failure() const { return why; }
    // The disk flushes so far.
    int syncCount() const { return syncs; }

Q_SIGNALS:
    void failed(JournalFile::Error why);

private:
    void write(const QByteArray &line);
    void fail(JournalFile::Error error);
    void syncNow();

    JournalFile file;
    QString journalPath;
    JournalFile::Error why = JournalFile::Error::None;
    QByteArray rowBuffer;
    QTimer syncTimer;
    int syncs = 0;
};
