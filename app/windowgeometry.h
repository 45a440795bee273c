#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

class QWidget;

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

// Applies frameOnScreen to a window, frame included, on the screens it has
// now. The frame is known once the window has been created.
void keepOnScreen(QWidget &window);
