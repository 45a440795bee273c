// Windows: the read thread is the thread described as "ReadThread" (the
// plug-in names it); it is held by suspending it.
#include "readthreadstall.h"

#include <QDeadlineTimer>
#include <QList>
#include <QThread>

#include <windows.h>
#include <tlhelp32.h>

namespace {

HANDLE heldThread = nullptr;

bool isReadThread(DWORD id)
{
    using GetDescription = HRESULT(WINAPI *)(HANDLE, PWSTR *);
    static const auto getDescription = reinterpret_cast<GetDescription>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!thread)
        return false;
    PWSTR description = nullptr;
    bool named = false;
    if (getDescription && SUCCEEDED(getDescription(thread, &description)) && description) {
        named = QString::fromWCharArray(description) == QLatin1String("ReadThread");
        LocalFree(description);
    }
    CloseHandle(thread);
    return named;
}

QList<DWORD> readThreadIds()
{
    QList<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId() && isReadThread(entry.th32ThreadID))
            ids << entry.th32ThreadID;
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
    // A thread that was just started may not carry its name yet, and one
    // that was stopped may still be ending after wait() returned.
    QDeadlineTimer deadline(5000);
    QList<DWORD> ids;
    while ((ids = readThreadIds()).size() != 1 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    if (ids.size() != 1)
        return false;
    heldThread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, ids.first());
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
