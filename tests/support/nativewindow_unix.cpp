#include "nativewindow.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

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

} // namespace

// Qt draws every window into a backing store of its device pixels.
QSize nativeClientSize(QWidget *window)
{
    const qreal ratio = ratioOf(window);
    return QSize(qRound(window->width() * ratio), qRound(window->height() * ratio));
}

// On X, Qt takes a window's geometry from the server's configure events.
QRect nativeFrameGeometry(QWidget *window)
{
    return scaled(window->frameGeometry(), ratioOf(window));
}

QRect nativeWorkArea(QWidget *window)
{
    return scaled(window->screen()->availableGeometry(), ratioOf(window));
}

bool drawsAtDisplayResolution()
{
    return true;
}
