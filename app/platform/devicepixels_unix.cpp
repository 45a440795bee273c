#include "devicepixels.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Platform {

namespace {

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The root window's area, within the work area a window manager sets on it.
std::optional<QRect> rootWorkArea(xcb_connection_t *connection)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const ReplyPointer<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr), &std::free);
    if (!geometry)
        return std::nullopt;
    QRect area(0, 0, geometry->width, geometry->height);
    static const char name[] = "_NET_WORKAREA";
    const ReplyPointer<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, sizeof name - 1, name), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return area;
    // The first desktop's, as Qt takes it: x, y, width, height.
    const ReplyPointer<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, false, root, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (property && property->format == 32 && xcb_get_property_value_length(property.get()) == 16) {
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(property.get()));
        area &= QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
    }
    return area;
}

} // namespace

// On X with one screen, that screen is the root window; which part of the
// root another screen covers is not asked here.
std::optional<QRect> deviceWorkArea(const QScreen &)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QGuiApplication::screens().size() != 1)
        return std::nullopt;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                 &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    return rootWorkArea(connection.get());
}

// A window manager's frame is its own window; Qt's margins are taken.
std::optional<QMargins> deviceFrameMargins(QWidget &)
{
    return std::nullopt;
}

} // namespace Platform
