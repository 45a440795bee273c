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

QRect nativeFrameGeometry(QWidget *window)
{
    RECT frame{};
    if (!GetWindowRect(reinterpret_cast<HWND>(window->winId()), &frame))
        return QRect();
    return QRect(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1));
}

QRect nativeWorkArea(QWidget *window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const HMONITOR handle = MonitorFromWindow(reinterpret_cast<HWND>(window->winId()), MONITOR_DEFAULTTONEAREST);
    if (!GetMonitorInfoW(handle, &monitor))
        return QRect();
    const RECT &work = monitor.rcWork;
    return QRect(QPoint(work.left, work.top), QPoint(work.right - 1, work.bottom - 1));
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
