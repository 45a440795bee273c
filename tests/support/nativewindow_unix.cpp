#include "nativewindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

qreal ratioOf(QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->devicePixelRatio() : 1.0;
}

QRect scaled(const QRect &rect, qreal ratio)
{
    return QRect(QPoint(qRound(rect.x() * ratio), qRound(rect.y() * ratio)),
                 QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
}

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A connection of the test's own to the X server the window is on.
struct XConnection
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    ~XConnection() { xcb_disconnect(connection); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root; }
};

// The window's rectangle as the X server has it, relative to the root.
QRect serverGeometry(xcb_window_t window)
{
    const XConnection x;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, window), nullptr), &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(x.connection, xcb_translate_coordinates(x.connection, window, x.root(), 0, 0),
                                        nullptr),
        &std::free);
    if (!geometry || !origin)
        return QRect();
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

} // namespace

// Qt draws every window into a backing store of its device pixels.
QSize nativeClientSize(QWidget *window)
{
    const qreal ratio = ratioOf(window);
    return QSize(qRound(window->width() * ratio), qRound(window->height() * ratio));
}

// On X, from the server itself: with no window manager the window has no
// frame of its own. Elsewhere, Qt's geometry in device pixels.
QRect nativeFrameGeometry(QWidget *window)
{
    if (onX())
        return serverGeometry(xcb_window_t(window->winId()));
    return scaled(window->frameGeometry(), ratioOf(window));
}

// On X with no window manager, which the tests' servers have, the work area
// is the root window.
QRect nativeWorkArea(QWidget *window)
{
    if (onX())
        return serverGeometry(XConnection().root());
    return scaled(window->screen()->availableGeometry(), ratioOf(window));
}

bool drawsAtDisplayResolution()
{
    return true;
}
