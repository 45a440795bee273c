#include "devicelines.h"

#include <QPainter>

#include <cstdlib>

namespace {

// Paints the dots among `length` pixels of a line w pixels thick, counted on
// from `count`: along x (or y when vertical) from `from` in steps of `step`
// (+1 or -1), across from `across` on.
int paintDots(QPainter &painter, const QColor &color, bool vertical, int across, int from, int step, int length,
              int count, int w)
{
    const int period = 3 * w;
    int i = 0;
    while (i < length) {
        const int phase = (count + i) % period;
        if (phase >= w) {
            i += period - phase;
            continue;
        }
        const int run = std::min(w - phase, length - i);
        const int first = step > 0 ? from + i : from - i - run + 1;
        painter.fillRect(vertical ? QRect(across, first, w, run) : QRect(first, across, run, w), color);
        i += run;
    }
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
