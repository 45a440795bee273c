// Windows: the read thread is the process's one thread started by QThread,
// told apart by its start address, the one a probe QThread shows; it is held
// by suspending it.
#include "readthreadstall.h"

#include <QDeadlineTimer>
#include <QList>
#include <QThread>

#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <memory>

namespace {

HANDLE heldThread = nullptr;

void *startAddress(HANDLE thread)
{
    void *address = nullptr;
    NtQueryInformationThread(thread, ThreadQuerySetWin32StartAddress, &address, sizeof address,
                             nullptr);
    return address;
}

void *qthreadStartAddress()
{
    static void *const address = [] {
        void *seen = nullptr;
        std::unique_ptr<QThread> probe(
            QThread::create([&seen] { seen = startAddress(GetCurrentThread()); }));
        probe->start();
        probe->wait();
        return seen;
    }();
    return address;
}

QList<DWORD> readThreadIds()
{
    QList<DWORD> ids;
    void *const qthreadStart = qthreadStartAddress();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId()
            || entry.th32ThreadID == GetCurrentThreadId())
            continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        if (startAddress(thread) == qthreadStart)
            ids << entry.th32ThreadID;
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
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
    QDeadlineTimer deadline(5000);
    DWORD id = 0;
    while ((id = readThreadIds().value(0)) == 0 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    if (id == 0)
        return false;
    heldThread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, id);
    if (heldThread && SuspendThread(heldThread) != DWORD(-1))
        return true;
    release();
    return false;
}

void ReadThreadStall::release()
{
    if (!heldThread)
        return;
    ResumeThread(heldThread);
    CloseHandle(heldThread);
    heldThread = nullptr;
}
