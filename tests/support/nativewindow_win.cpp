#include "nativewindow.h"

#include <QWidget>

#include <windows.h>

QSize nativeClientSize(QWidget *window)
{
    RECT client{};
    if (!GetClientRect(reinterpret_cast<HWND>(window->winId()), &client))
        return QSize();
    return QSize(client.right - client.left, client.bottom - client.top);
}

// Windows 10 and Wine tell the thread's awareness; before, only whether the
// process is aware at all.
bool drawsAtDisplayResolution()
{
    using ThreadContext = HANDLE(WINAPI *)();
    using AwarenessOf = int(WINAPI *)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto threadContext = reinterpret_cast<ThreadContext>(
        reinterpret_cast<void *>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    const auto awarenessOf = reinterpret_cast<AwarenessOf>(
        reinterpret_cast<void *>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (threadContext && awarenessOf)
        return awarenessOf(threadContext()) > 0; // 0 is DPI_AWARENESS_UNAWARE
    return IsProcessDPIAware() != FALSE;
}
