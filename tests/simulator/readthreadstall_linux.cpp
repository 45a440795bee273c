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

// Whether the thread sits in its sleep between two posts, the system call
// that /proc names first.
bool isSleeping(long tid)
{
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!call.open(QIODevice::ReadOnly))
        return false;
    const long number = call.readAll().split(' ').value(0).toLong();
    return number == SYS_clock_nanosleep || number == SYS_nanosleep;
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
    // Held in the middle of a post, it would keep the lock that detaching it
    // takes, and maybe the allocator's.
    while (!isSleeping(tid) && !deadline.hasExpired())
        QThread::yieldCurrentThread();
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
