#include "devicepixels.h"

#include <QScreen>
#include <QWidget>

#include <windows.h>

namespace Platform {

// A screen's top-left corner is the same in logical and device pixels.
std::optional<QRect> deviceWorkArea(const QScreen &screen)
{
    const QPoint origin = screen.geometry().topLeft();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromPoint(POINT{origin.x(), origin.y()}, MONITOR_DEFAULTTONEAREST), &monitor))
        return std::nullopt;
    const RECT &work = monitor.rcWork;
    return QRect(QPoint(work.left, work.top), QPoint(work.right - 1, work.bottom - 1));
}

std::optional<QMargins> deviceFrameMargins(QWidget &window)
{
    const HWND handle = reinterpret_cast<HWND>(window.winId());
    RECT frame{}, client{};
    if (!GetWindowRect(handle, &frame) || !GetClientRect(handle, &client))
        return std::nullopt;
    POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
    if (!ClientToScreen(handle, &topLeft) || !ClientToScreen(handle, &bottomRight))
        return std::nullopt;
    return QMargins(topLeft.x - frame.left, topLeft.y - frame.top, frame.right - bottomRight.x,
                    frame.bottom - bottomRight.y);
}

} // namespace Platform
