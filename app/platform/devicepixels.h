#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QScreen;
class QWidget;

namespace Platform {

// What the window system itself has, in the display's own pixels, where it
// tells it: Qt's logical geometry is rounded, and its image in device pixels
// may be one pixel larger than what the window system holds.

// The available area of a screen.
std::optional<QRect> deviceWorkArea(const QScreen &screen);

// The margins of a window's frame around its client area; the window has
// been created.
std::optional<QMargins> deviceFrameMargins(QWidget &window);

} // namespace Platform
