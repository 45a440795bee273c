#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

class DockMinimums;
class QMainWindow;
class QScreen;

// Top-left corner that centres a window on the desktop; halves truncate.
inline QPoint centredOrigin(const QSize &desktop, const QSize &window)
{
    return QPoint((desktop.width() - window.width()) / 2,
                  (desktop.height() - window.height()) / 2);
}

// Where a window's frame goes so that it lies wholly on one screen, given
// each screen's available area and which screen is the primary one. A frame
// inside one of them stays as it is. Any other is shrunk to fit the screen it
// overlaps most (the earlier one of equals) and moved onto it the least
// distance; one that overlaps no screen is centred on the primary one.
QRect frameOnScreen(const QRect &frame, const QVector<QRect> &screens, int primary);

// The index of the screen that frameOnScreen puts the frame on; -1 without
// screens.
int screenForFrame(const QRect &frame, const QVector<QRect> &screens, int primary);

// Qt's image in device pixels of a logical rectangle on a screen whose
// top-left corner (the same in both) is origin: the position from the origin
// and the size, each scaled by ratio and rounded.
QRect deviceRect(const QRect &logical, const QPoint &origin, qreal ratio);

// Where the platform does not tell a screen's available area in device
// pixels: the smallest that Qt rounds to the logical one it reports.
QRect smallestDeviceArea(const QRect &logical, const QPoint &origin, qreal ratio);

// The largest logical client size whose device image, with the frame's
// device margins around it, fits into the device area from the first
// logical position whose image lies in it.
QSize largestClientSize(const QRect &deviceArea, const QMargins &frameMargins, const QPoint &origin, qreal ratio);

// The client rectangle, moved and then shrunk by whole logical pixels as
// little as needed, whose device image with the frame's device margins
// around it lies inside deviceArea.
QRect clientInDeviceArea(const QRect &client, const QMargins &frameMargins, const QRect &deviceArea,
                         const QPoint &origin, qreal ratio);

// Applies frameOnScreen to a window, frame included, on the screens it has
// now, and then the same in device pixels. On a screen too small for the
// window's minimum size the docks' minimums give way first (DockMinimums).
// The frame is known once the window has been created.
void keepOnScreen(QMainWindow &window, DockMinimums &docks);

// The docks' minimums for a screen the window has moved onto: theirs again
// where it has room for the window's minimum; where not, given way.
void fitDockMinimums(QMainWindow &window, DockMinimums &docks, const QScreen &screen);
