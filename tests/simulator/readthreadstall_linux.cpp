// Linux: the read thread is the OS thread named "ReadThread"; a signal sent
// to it alone holds it in the handler.
#include "readthreadstall.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QThread>

#include <atomic>
#include <csignal>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> held{false};
std::atomic<bool> released{false};

void holdHere(int)
{
    held = true;
    const timespec pause{0, 1000000};
    while (!released)
        nanosleep(&pause, nullptr);
}

QList<long> readThreadIds()
{
    QList<long> ids;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "ReadThread")
            ids << task.toLong();
    }
    return ids;
}

} // namespace

int readThreadCount()
{
    return readThreadIds().size();
}

ReadThreadStall::~ReadThreadStall()
{
    release();
}

bool ReadThreadStall::hold()
{
    // A thread that was just started may not carry its name yet, and one
    // that was stopped may still be ending after wait() returned.
    QDeadlineTimer deadline(5000);
    QList<long> ids;
    while ((ids = readThreadIds()).size() != 1 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    if (ids.size() != 1)
        return false;
    const long tid = ids.first();
    held = false;
    released = false;
    struct sigaction action = {};
    action.sa_handler = &holdHere;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
    if (syscall(SYS_tgkill, getpid(), tid, SIGUSR2) != 0)
        return false;
    while (!held && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    return held;
}

void ReadThreadStall::release()
{
    released = true;
}
