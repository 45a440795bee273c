// Windows: Qt leaves the thread unnamed; SetThreadDescription exists from
// Windows 10 1607 on, so it is looked up rather than linked.
#include "threadname.h"

#include <QString>

#include <windows.h>

void nameCurrentThread(const QString &name)
{
    using SetDescription = HRESULT(WINAPI *)(HANDLE, PCWSTR);
    static const auto setDescription = reinterpret_cast<SetDescription>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (setDescription)
        setDescription(GetCurrentThread(), reinterpret_cast<PCWSTR>(name.utf16()));
}
