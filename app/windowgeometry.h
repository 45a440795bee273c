#pragma once

#include <QPoint>
#include <QSize>

// Top-left corner that centres a window on the desktop; halves truncate.
inline QPoint centredOrigin(const QSize &desktop, const QSize &window)
{
    return QPoint((desktop.width() - window.width()) / 2,
                  (desktop.height() - window.height()) / 2);
}
