#pragma once

#include <QString>
#include <QtGlobal>

// One journal file, open for this program alone: locked against every other
// program of ours (another process, or another window in this one) for as
// long as it is open, and written with no buffer of its own, so that each
// appended line is with the operating system when append() returns. A
// killed process leaves the file, unlocked. One source per platform.
class JournalFile
{
public:
    enum class Error { None, DiskFull, NotWritable, InUse, Other };

    JournalFile() = default;
    JournalFile(const JournalFile &) = delete;
    JournalFile &operator=(const JournalFile &) = delete;
    // Closes the file and leaves it where it is.
    ~JournalFile();

    // Opens path, creating it when missing, and takes its lock: InUse when
    // another program holds it.
    Error open(const QString &path);
    qint64 size() const { return length; }

    // Appends all of bytes at the end, or, on an error, nothing: a part
    // written is cut off again.
    Error append(const char *data, qint64 size);
    // Hands what was appended to the disk (fdatasync, FlushFileBuffers).
    bool sync();
    // Cuts the file to size bytes; appends go on from there.
    bool truncate(qint64 size);
    // Empties and deletes the file, then closes it.
    void remove();

    // True when another program of ours holds the journal at path open.
    static bool heldElsewhere(const QString &path);

private:
    void close();

    QString path;
    qintptr handle = -1;
    qint64 length = 0;
};
