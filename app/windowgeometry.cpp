#include "windowgeometry.h"

#include "dockminimums.h"
#include "platform/devicepixels.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QMainWindow>

#include <algorithm>
#include <cmath>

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

int deviceStart(int start, int origin, qreal ratio)
{
    return origin + qRound((start - origin) * ratio);
}

int deviceLength(int length, qreal ratio)
{
    return qRound(length * ratio);
}

// The smallest logical start whose device image is at target or after it.
int firstStartFrom(int target, int origin, qreal ratio)
{
    int start = origin + int(std::floor((target - origin) / ratio)) - 1;
    while (deviceStart(start, origin, ratio) < target)
        ++start;
    return start;
}

// The largest logical length whose device image is at most limit long.
int longestWithin(int limit, qreal ratio)
{
    int length = std::max(0, int(std::floor(limit / ratio)) + 1);
    while (length > 0 && deviceLength(length, ratio) > limit)
        --length;
    return length;
}

// The smallest device value that Qt's inverse scaling (by 1 / ratio,
// rounded) takes to logical.
int smallestDeviceValue(int logical, qreal ratio)
{
    const qreal inverse = 1.0 / ratio;
    int value = int(std::floor((logical - 0.5) * ratio)) - 1;
    while (qRound(value * inverse) < logical)
        ++value;
    return value;
}

// The longest logical length that fits, from the logical start, before the
// frame's device margin after it and the area's end.
int longestFrom(int start, int after, int areaEnd, int origin, qreal ratio)
{
    return longestWithin(areaEnd - after - deviceStart(start, origin, ratio), ratio);
}

// One axis of clientInDeviceArea: the span's start and length, the frame's
// device margins before and after it, the area's device start and its end
// (one past its last pixel).
void fitSpan(int &start, int &length, int before, int after, int areaStart, int areaEnd, int origin, qreal ratio)
{
    const int lowest = firstStartFrom(areaStart + before, origin, ratio);
    const int latest = firstStartFrom(areaEnd - after - deviceLength(length, ratio) + 1, origin, ratio) - 1;
    start = std::max(lowest, std::min(start, latest));
    if (deviceStart(start, origin, ratio) + deviceLength(length, ratio) + after > areaEnd)
        length = longestFrom(start, after, areaEnd, origin, ratio);
}

} // namespace

QRect deviceRect(const QRect &logical, const QPoint &origin, qreal ratio)
{
    return QRect(deviceStart(logical.x(), origin.x(), ratio), deviceStart(logical.y(), origin.y(), ratio),
                 deviceLength(logical.width(), ratio), deviceLength(logical.height(), ratio));
}

QRect smallestDeviceArea(const QRect &logical, const QPoint &origin, qreal ratio)
{
    // From the largest start to the smallest end: the smallest start (never
    // before the screen's own) plus the smallest length.
    const auto span = [ratio](int start, int length, int &first, int &end) {
        first = smallestDeviceValue(start + 1, ratio) - 1;
        end = std::max(0, smallestDeviceValue(start, ratio)) + smallestDeviceValue(length, ratio);
    };
    int left, right, top, bottom;
    span(logical.x() - origin.x(), logical.width(), left, right);
    span(logical.y() - origin.y(), logical.height(), top, bottom);
    return QRect(QPoint(origin.x() + left, origin.y() + top), QPoint(origin.x() + right - 1, origin.y() + bottom - 1));
}

QSize largestClientSize(const QRect &deviceArea, const QMargins &frameMargins, const QPoint &origin, qreal ratio)
{
    // One axis: from the first start inside the area and the margin before.
    const auto longest = [ratio](int before, int after, int areaStart, int areaEnd, int origin) {
        return longestFrom(firstStartFrom(areaStart + before, origin, ratio), after, areaEnd, origin, ratio);
    };
    return QSize(longest(frameMargins.left(), frameMargins.right(), deviceArea.left(),
                         deviceArea.left() + deviceArea.width(), origin.x()),
                 longest(frameMargins.top(), frameMargins.bottom(), deviceArea.top(),
                         deviceArea.top() + deviceArea.height(), origin.y()));
}

QRect clientInDeviceArea(const QRect &client, const QMargins &frameMargins, const QRect &deviceArea,
                         const QPoint &origin, qreal ratio)
{
    int left = client.x(), width = client.width(), top = client.y(), height = client.height();
    fitSpan(left, width, frameMargins.left(), frameMargins.right(), deviceArea.left(),
            deviceArea.left() + deviceArea.width(), origin.x(), ratio);
    fitSpan(top, height, frameMargins.top(), frameMargins.bottom(), deviceArea.top(),
            deviceArea.top() + deviceArea.height(), origin.y(), ratio);
    return QRect(left, top, width, height);
}

int screenForFrame(const QRect &frame, const QVector<QRect> &screens, int primary)
{
    if (screens.isEmpty())
        return -1;
    int target = -1;
    qint64 largest = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const qint64 area = overlapArea(frame, screens.at(i));
        if (area > largest) {
            largest = area;
            target = i;
        }
    }
    return target >= 0 ? target : std::clamp(primary, 0, int(screens.size()) - 1);
}

namespace {

// frameOnScreen's move onto the one screen chosen.
QRect frameOntoScreen(const QRect &frame, const QRect &screen)
{
    const QSize size(int(std::min<qint64>(length(frame.left(), frame.right()), screen.width())),
                     int(std::min<qint64>(length(frame.top(), frame.bottom()), screen.height())));
    if (overlapArea(frame, screen) == 0)
        return QRect(screen.topLeft() + centredOrigin(screen.size(), size), size);
    // A frame inside the screen moved the least distance onto it stays as it is.
    return QRect(QPoint(clampedStart(frame.left(), screen.left(), screen.right(), size.width()),
                        clampedStart(frame.top(), screen.top(), screen.bottom(), size.height())),
                 size);
}

} // namespace

QRect frameOnScreen(const QRect &frame, const QVector<QRect> &screens, int primary)
{
    const int target = screenForFrame(frame, screens, primary);
    return target < 0 ? frame : frameOntoScreen(frame, screens.at(target));
}

namespace {

// A screen as the window's frame meets it, in device pixels.
struct ScreenRoom
{
    qreal ratio;
    QPoint origin;
    QRect deviceArea;
    QMargins margins;       // the frame's, logical
    QMargins deviceMargins; // the frame's, device
};

ScreenRoom roomOn(QWidget &window, const QScreen &screen)
{
    const qreal ratio = screen.devicePixelRatio();
    const QPoint origin = screen.geometry().topLeft();
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    return {ratio, origin,
            Platform::deviceWorkArea(screen).value_or(smallestDeviceArea(screen.availableGeometry(), origin, ratio)),
            margins,
            Platform::deviceFrameMargins(window).value_or(
                QMargins(qRound(margins.left() * ratio), qRound(margins.top() * ratio),
                         qRound(margins.right() * ratio), qRound(margins.bottom() * ratio)))};
}

void fitDockMinimums(DockMinimums &docks, const ScreenRoom &room)
{
    docks.fitInto(largestClientSize(room.deviceArea, room.deviceMargins, room.origin, room.ratio));
}

} // namespace

void keepOnScreen(QMainWindow &window, DockMinimums &docks)
{
    // The layout brings the window to its minimum size first: a geometry
    // restored smaller than that grows at the next layout, past the screen.
    // Layouts that this one's brings about (a tool bar's, say) are done too.
    if (QLayout *layout = window.layout())
        layout->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QScreen *> screens = QGuiApplication::screens();
    QVector<QRect> areas;
    for (const QScreen *screen : screens)
        areas << screen->availableGeometry();
    const int target = screenForFrame(window.frameGeometry(), areas,
                                      screens.indexOf(QGuiApplication::primaryScreen()));
    if (target < 0)
        return;
    const ScreenRoom room = roomOn(window, *screens.at(target));
    fitDockMinimums(docks, room);
    const QRect fitted = clientInDeviceArea(frameOntoScreen(window.frameGeometry(), areas.at(target))
                                                .marginsRemoved(room.margins),
                                            room.deviceMargins, room.deviceArea, room.origin, room.ratio);
    if (fitted != window.geometry())
        window.setGeometry(fitted);
}

void fitDockMinimums(QMainWindow &window, DockMinimums &docks, const QScreen &screen)
{
    fitDockMinimums(docks, roomOn(window, screen));
}
