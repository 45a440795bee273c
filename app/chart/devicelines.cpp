#include "devicelines.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace {

// Paints the dots among `length` pixels of a line w pixels thick, counted on
// from `count`: along x (or y when vertical) from `from` in steps of `step`
// (+1 or -1), across from `across` on. In one fill of the whole stretch with
// a brush of the pattern, w on and 2w off, placed where the dots start: a
// grid line's dots are many and small. Returns the count after the stretch.
int paintDots(QPainter &painter, const QColor &color, bool vertical, int across, int from, int step, int length,
              int count, int w)
{
    if (length <= 0)
        return count;
    const int period = 3 * w;
    // The first pixel of a dot, at the low end of the dot along the line.
    const int ahead = ((-count) % period + period) % period;
    const int dotStart = step > 0 ? from + ahead : from - ahead - w + 1;
    const int low = step > 0 ? from : from - length + 1;
    QImage pattern(vertical ? 1 : period, vertical ? period : 1, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(Qt::transparent);
    for (int k = 0; k < w; ++k)
        pattern.setPixel(vertical ? 0 : k, vertical ? k : 0, qPremultiply(color.rgba()));
    const QPoint origin = vertical ? QPoint(0, dotStart) : QPoint(dotStart, 0);
    const QPoint previousOrigin = painter.brushOrigin();
    painter.setBrushOrigin(origin);
    painter.fillRect(vertical ? QRect(across, low, w, length) : QRect(low, across, length, w), QBrush(pattern));
    painter.setBrushOrigin(previousOrigin);
    return count + length;
}

struct Side
{
    bool vertical;
    int across;
    int from; // first pixel along
    int to;   // last pixel along, the end point's
    int step;
};

Side sideOf(const QLine &line)
{
    const bool vertical = line.x1() == line.x2() && line.y1() != line.y2();
    const int from = vertical ? line.y1() : line.x1();
    const int to = vertical ? line.y2() : line.x2();
    return {vertical, vertical ? line.x1() : line.y1(), from, to, to >= from ? 1 : -1};
}

} // namespace

void drawSolidLine(QPainter &painter, const QColor &color, const QLine &line, int w)
{
    const int s = w / 2;
    const QRect span = QRect(line.p1(), line.p2()).normalized();
    painter.fillRect(QRect(span.left() - s, span.top() - s, span.width() + w - 1, span.height() + w - 1), color);
}

void drawDottedLine(QPainter &painter, const QColor &color, const QLine &line, int w)
{
    const int s = w / 2;
    const Side side = sideOf(line);
    const int start = side.step > 0 ? side.from - s : side.from - s + w - 1;
    paintDots(painter, color, side.vertical, side.across - s, start, side.step, std::abs(side.to - side.from) + w, 0,
              w);
}

void drawDottedPolygon(QPainter &painter, const QColor &color, const QPoint *corners, int count, int w)
{
    const int s = w / 2;
    int counted = 0;
    for (int k = 0; k < count; ++k) {
        const Side side = sideOf(QLine(corners[k], corners[(k + 1) % count]));
        // Beyond the square at the side's first corner.
        const int start = side.step > 0 ? side.from - s + w : side.from - s - 1;
        counted = paintDots(painter, color, side.vertical, side.across - s, start, side.step,
                            std::abs(side.to - side.from), counted, w);
    }
}
