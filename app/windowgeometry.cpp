#include "windowgeometry.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Lengths are reckoned in 64 bits: a damaged geometry may span more than an
// int holds.
qint64 overlapLength(int firstA, int lastA, int firstB, int lastB)
{
    return std::max<qint64>(0, qint64(std::min(lastA, lastB)) - std::max(firstA, firstB) + 1);
}

qint64 overlapArea(const QRect &a, const QRect &b)
{
    return overlapLength(a.left(), a.right(), b.left(), b.right())
        * overlapLength(a.top(), a.bottom(), b.top(), b.bottom());
}

qint64 length(int first, int last)
{
    return qint64(last) - first + 1;
}

// The first coordinate of a span of fittedLength moved the least distance
// from first into the screen's span.
int clampedStart(int first, int screenFirst, int screenLast, int fittedLength)
{
    return int(std::clamp<qint64>(first, screenFirst, qint64(screenLast) - fittedLength + 1));
}

} // namespace

QRect frameOnScreen(const QRect &frame, const QVector<QRect> &screens, int primary)
{
    if (screens.isEmpty())
        return frame;
    // A frame inside a screen overlaps that one most, and moving it the least
    // distance onto it leaves it as it is.
    int target = -1;
    qint64 largest = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const qint64 area = overlapArea(frame, screens.at(i));
        if (area > largest) {
            largest = area;
            target = i;
        }
    }
    const QRect &screen = screens.at(target >= 0 ? target : std::clamp(primary, 0, int(screens.size()) - 1));
    const QSize size(int(std::min<qint64>(length(frame.left(), frame.right()), screen.width())),
                     int(std::min<qint64>(length(frame.top(), frame.bottom()), screen.height())));
    if (target < 0) {
        return QRect(screen.topLeft() + centredOrigin(screen.size(), size), size);
    }
    return QRect(QPoint(clampedStart(frame.left(), screen.left(), screen.right(), size.width()),
                        clampedStart(frame.top(), screen.top(), screen.bottom(), size.height())),
                 size);
}

void keepOnScreen(QWidget &window)
{
    // The layout brings the window to its minimum size first: a geometry
    // restored smaller than that grows at the next layout, past the screen.
    if (QLayout *layout = window.layout())
        layout->activate();
    const QList<QScreen *> screens = QGuiApplication::screens();
    QVector<QRect> areas;
    for (const QScreen *screen : screens)
        areas << screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QRect fitted = frameOnScreen(frame, areas, screens.indexOf(QGuiApplication::primaryScreen()));
    if (fitted == frame)
        return;
    const QRect client = window.geometry();
    const QMargins frameMargins(client.left() - frame.left(), client.top() - frame.top(),
                                frame.right() - client.right(), frame.bottom() - client.bottom());
    window.setGeometry(fitted.marginsRemoved(frameMargins));
}
