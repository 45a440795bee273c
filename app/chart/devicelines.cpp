#include "devicelines.h"

#include <QPainter>
#include <QVector>

#include <cstdlib>

namespace {

// Adds the dots among `length` pixels of a line w pixels thick, counted on
// from `count`: along x (or y when vertical) from `from` in steps of `step`
// (+1 or -1), across from `across` on.
int addDots(QVector<QRect> &dots, bool vertical, int across, int from, int step, int length, int count, int w)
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
        dots << (vertical ? QRect(across, first, w, run) : QRect(first, across, run, w));
        i += run;
    }
    return count + length;
}

// One call for all of them: a line's dots are many and small.
void paintDots(QPainter &painter, const QColor &color, const QVector<QRect> &dots)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRects(dots);
    painter.restore();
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
    QVector<QRect> dots;
    addDots(dots, side.vertical, side.across - s, start, side.step, std::abs(side.to - side.from) + w, 0, w);
    paintDots(painter, color, dots);
}

void drawDottedPolygon(QPainter &painter, const QColor &color, const QPoint *corners, int count, int w)
{
    const int s = w / 2;
    int counted = 0;
    QVector<QRect> dots;
    for (int k = 0; k < count; ++k) {
        const Side side = sideOf(QLine(corners[k], corners[(k + 1) % count]));
        // Beyond the square at the side's first corner.
        const int start = side.step > 0 ? side.from - s + w : side.from - s - 1;
        counted = addDots(dots, side.vertical, side.across - s, start, side.step, std::abs(side.to - side.from),
                          counted, w);
    }
    paintDots(painter, color, dots);
}
