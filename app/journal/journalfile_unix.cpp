#include "journalfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

JournalFile::Error errorOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return JournalFile::Error::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return JournalFile::Error::NotWritable;
    case EWOULDBLOCK:
        return JournalFile::Error::InUse;
    default:
        return JournalFile::Error::Other;
    }
}

bool sameFile(int fd, const QByteArray &path)
{
    struct stat open, named;
    return fstat(fd, &open) == 0 && stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

} // namespace

JournalFile::~JournalFile()
{
    close();
}

JournalFile::Error JournalFile::open(const QString &name)
{
    close();
    const QByteArray encoded = QFile::encodeName(name);
    // flock() locks belong to the open file, so two windows of one process
    // exclude each other as two processes do. A program that ends cleanly
    // deletes its file while it holds the lock: one locked after that holds
    // a file that is no longer there, and opens the name again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0)
            return errorOf(errno);
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return errorOf(error);
        }
        if (!sameFile(fd, encoded)) {
            ::close(fd);
            continue;
        }
        struct stat info;
        if (fstat(fd, &info) != 0) {
            ::close(fd);
            return Error::Other;
        }
        handle = fd;
        path = name;
        length = info.st_size;
        return Error::None;
    }
    return Error::InUse;
}

JournalFile::Error JournalFile::append(const char *data, qint64 size)
{
    if (handle < 0)
        return Error::Other;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(int(handle), data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const Error error = n < 0 ? errorOf(errno) : Error::DiskFull;
            if (done > 0)
                truncate(length);
            return error;
        }
        done += n;
    }
    length += size;
    return Error::None;
}

bool JournalFile::sync()
{
    return handle >= 0 && fdatasync(int(handle)) == 0;
}

bool JournalFile::truncate(qint64 size)
{
    if (handle < 0 || ftruncate(int(handle), off_t(size)) != 0)
        return false;
    length = size;
    return true;
}

void JournalFile::remove()
{
    if (handle < 0)
        return;
    // Emptied first: what a racing start finds under the name holds nothing.
    truncate(0);
    ::unlink(QFile::encodeName(path).constData());
    close();
}

void JournalFile::close()
{
    if (handle >= 0)
        ::close(int(handle));
    handle = -1;
    length = 0;
}

bool JournalFile::heldElsewhere(const QString &name)
{
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
