#include "nativewindow.h"

#include <QWidget>
#include <QWindow>

// Qt draws every window into a backing store of its device pixels.
QSize nativeClientSize(QWidget *window)
{
    const qreal ratio = window->windowHandle() ? window->windowHandle()->devicePixelRatio() : 1.0;
    return QSize(qRound(window->width() * ratio), qRound(window->height() * ratio));
}

bool drawsAtDisplayResolution()
{
    return true;
}
