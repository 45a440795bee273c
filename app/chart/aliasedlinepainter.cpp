#include "aliasedlinepainter.h"

#include <QPainter>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <climits>
#include <cstdlib>
#include <utility>

namespace {

constexpr int One = 64; // 26.6 fixed point
constexpr int Half = 32;

// Slope in 16.16 fixed point, exact for long spans too.
int slope16(int along, int across)
{
    if (std::abs(along) > 0x7fff)
        return int(qint64(along) * (1 << 16) / across);
    return along * (1 << 16) / across;
}

int swappedCaps(int caps)
{
    return ((caps & 1) << 1) | ((caps & 2) >> 1);
}

} // namespace

AliasedLinePainter::AliasedLinePainter(QImage &image, const QColor &color)
    : target(image), penColor(color), color(color.rgba())
{
    direct = color.alpha() == 255
             && (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
    if (direct) {
        pixels = reinterpret_cast<quint32 *>(image.bits());
        stride = image.bytesPerLine() / 4;
        width = image.width();
        height = image.height();
    }
}

AliasedLinePainter::~AliasedLinePainter()
{
    delete painter;
}

QPainter &AliasedLinePainter::fallback()
{
    if (!painter) {
        painter = new QPainter(&target);
        painter->setPen(QPen(penColor, 1));
    }
    return *painter;
}

// A vertex within a pixel of the image is never clipped, so it is stepped as is.
bool AliasedLinePainter::paintsExactly(const QPoint &p) const
{
    return p.x() >= -1 && p.x() <= width + 1 && p.y() >= -1 && p.y() <= height + 1;
}

void AliasedLinePainter::drawPolyline(const QPolygon &polyline)
{
    const int n = polyline.size();
    if (n < 2)
        return;
    // A closed polyline starts with the joint to its last segment: rare, left to QPainter.
    bool exact = direct && polyline.first() != polyline.last();
    for (int i = 0; exact && i < n; ++i)
        exact = paintsExactly(polyline.at(i));
    if (!exact) {
        fallback().drawPolyline(polyline);
        return;
    }
    StrokeState state;
    state.lastPixel = {INT_MIN, INT_MIN};
    int caps = CapBegin;
    for (int i = 1; i < n; ++i) {
        if (i == n - 1)
            caps |= CapEnd;
        stroke(state, polyline.at(i - 1), polyline.at(i), caps);
        caps = NoCaps;
    }
}

// A vertical run: one column, a row at a time, leaving out the rows that a
// vertical line has painted already.
void AliasedLinePainter::paintColumn(int x, int top, int end)
{
    quint32 *column = pixels + x;
    const auto paint = [this, column](int from, int to) {
        for (int row = from; row < to; ++row)
            column[row * stride] = color;
    };
    if (covered.empty()) {
        paint(top, end);
        return;
    }
    const Rows done = covered[size_t(x)];
    paint(top, std::min(end, done.top));
    paint(std::max(top, done.end), end);
}

void AliasedLinePainter::drawLines(const QVector<QLine> &lines)
{
    // Every line starts afresh with both caps, so what one leaves behind changes
    // nothing for the next. A vertical line paints the rows between its ends,
    // both included (the square caps reach half a pixel beyond them); those are
    // gathered and painted together, one per pixel column.
    std::vector<Rows> columns(direct ? size_t(width) : 0);
    for (const QLine &line : lines) {
        if (!direct || !paintsExactly(line.p1()) || !paintsExactly(line.p2())) {
            fallback().drawLine(line);
            continue;
        }
        if (line.p1() == line.p2()) {
            plot(line.x1(), line.y1());
            continue;
        }
        const int top = std::max(0, std::min(line.y1(), line.y2()));
        const int end = std::min(height, std::max(line.y1(), line.y2()) + 1);
        Rows *rows = line.x1() == line.x2() && unsigned(line.x1()) < unsigned(width) ? &columns[size_t(line.x1())]
                                                                                     : nullptr;
        if (rows && rows->top >= rows->end) {
            if (top < end)
                *rows = {top, end};
            continue;
        }
        StrokeState state;
        state.lastPixel = {INT_MIN, INT_MIN};
        stroke(state, line.p1(), line.p2(), CapBegin | CapEnd);
    }
    paintColumns(columns);
    covered = std::move(columns);
}

// Tall columns side by side are painted row by row, so that the writes run
// along the memory instead of touching a new cache line at every pixel.
void AliasedLinePainter::paintColumns(const std::vector<Rows> &columns)
{
    int firstX = width;
    int endX = 0;
    int firstRow = height;
    int endRow = 0;
    qint64 count = 0;
    for (int x = 0; x < int(columns.size()); ++x) {
        const Rows &rows = columns[size_t(x)];
        if (rows.top >= rows.end)
            continue;
        firstX = std::min(firstX, x);
        endX = x + 1;
        firstRow = std::min(firstRow, rows.top);
        endRow = std::max(endRow, rows.end);
        count += rows.end - rows.top;
    }
    if (count * 4 < qint64(endRow - firstRow) * (endX - firstX)) {
        for (int x = firstX; x < endX; ++x) {
            quint32 *column = pixels + x;
            for (int row = columns[size_t(x)].top; row < columns[size_t(x)].end; ++row)
                column[row * stride] = color;
        }
        return;
    }
    std::vector<qint32> tops(size_t(endX - firstX));
    std::vector<quint32> heights(tops.size());
    for (int x = firstX; x < endX; ++x) {
        tops[size_t(x - firstX)] = columns[size_t(x)].top;
        heights[size_t(x - firstX)] = quint32(std::max(0, columns[size_t(x)].end - columns[size_t(x)].top));
    }
    const int n = endX - firstX;
    for (int row = firstRow; row < endRow; ++row) {
        quint32 *line = pixels + row * stride + firstX;
        int k = 0;
#ifdef __SSE2__
        // Four pixels at a time: painted where row - top, taken unsigned, is below the height.
        const __m128i rowv = _mm_set1_epi32(row);
        const __m128i colorv = _mm_set1_epi32(int(color));
        const __m128i bias = _mm_set1_epi32(INT_MIN);
        for (; k + 4 <= n; k += 4) {
            const __m128i offset = _mm_sub_epi32(rowv, _mm_loadu_si128(reinterpret_cast<const __m128i *>(&tops[size_t(k)])));
            const __m128i limit = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&heights[size_t(k)]));
            const __m128i inside = _mm_cmplt_epi32(_mm_xor_si128(offset, bias), _mm_xor_si128(limit, bias));
            __m128i *target = reinterpret_cast<__m128i *>(line + k);
            const __m128i old = _mm_loadu_si128(target);
            _mm_storeu_si128(target, _mm_or_si128(_mm_and_si128(inside, colorv), _mm_andnot_si128(inside, old)));
        }
#endif
        for (; k < n; ++k) {
            if (quint32(row - tops[size_t(k)]) < heights[size_t(k)])
                line[k] = color;
        }
    }
}

void AliasedLinePainter::stroke(StrokeState &state, QPoint from, QPoint to, int caps)
{
    const int x1 = from.x() * One;
    const int y1 = from.y() * One;
    const int x2 = to.x() * One;
    const int y2 = to.y() * One;
    if (std::abs(x2 - x1) < std::abs(y2 - y1))
        strokeSteep(state, x1, y1, x2, y2, caps);
    else if (x1 != x2)
        strokeFlat(state, x1, y1, x2, y2, caps);
}

// One row per pixel, the column following the slope. Where the segment meets
// the one before, the joint pixel is painted once, a missing one is added, and
// a square cap is added where the line turns back on itself.
void AliasedLinePainter::strokeSteep(StrokeState &state, int x1, int y1, int x2, int y2, int caps)
{
    Pixel last = state.lastPixel;
    Direction dir = TopToBottom;
    const bool swapped = y1 > y2;
    if (swapped) {
        std::swap(y1, y2);
        std::swap(x1, x2);
        caps = swappedCaps(caps);
        dir = BottomToTop;
    }
    const int xinc = slope16(x2 - x1, y2 - y1);
    int x = x1 * (1 << 10);
    if ((state.lastDir ^ (TopToBottom | BottomToTop)) == dir)
        caps |= swapped ? CapEnd : CapBegin;
    if (caps & CapBegin) {
        y1 -= Half;
        x -= xinc >> 1;
    }
    if (caps & CapEnd)
        y2 += Half;

    int y = (y1 + Half) >> 6;
    int ys = (y2 + Half) >> 6;
    const int round = xinc > 0 ? Half : 0;
    if ((caps & CapBegin) && state.lastPixel.y == y + 1)
        ++y;
    if (y != ys) {
        x += ((y * One) + round - y1) * xinc >> 6;
        Pixel first{x >> 16, y};
        last = {(x + (ys - y - 1) * xinc) >> 16, ys - 1};
        if (swapped)
            std::swap(first, last);
        const bool axisAligned = std::abs(xinc) < (1 << 14);
        const Pixel &before = state.lastPixel;
        if (before.x > INT_MIN) {
            if (first.x == before.x && first.y == before.y) {
                if (swapped) {
                    --ys;
                } else {
                    ++y;
                    x += xinc;
                }
            } else if (state.lastDir != dir
                       && ((axisAligned && state.lastAxisAligned && before.x != first.x && before.y != first.y)
                           || std::abs(before.x - first.x) > 1 || std::abs(before.y - first.y) > 1)) {
                if (swapped) {
                    ++ys;
                } else {
                    --y;
                    x -= xinc;
                }
            } else if (state.lastDir == dir && std::abs(before.x - first.x) <= 1
                       && std::abs(before.y - first.y) > 1) {
                x += xinc >> 1;
                last.x = swapped ? x >> 16 : (x + (ys - y - 1) * xinc) >> 16;
            }
        }
        state.lastDir = dir;
        state.lastAxisAligned = axisAligned;
        if (xinc == 0 && unsigned(x >> 16) < unsigned(width)) {
            paintColumn(x >> 16, std::max(y, 0), std::min(std::max(ys, y + 1), height));
        } else {
            do {
                plot(x >> 16, y);
                x += xinc;
            } while (++y < ys);
        }
    }
    state.lastPixel = last;
}

// The same for a segment that is at least as wide as it is tall, one column per pixel.
void AliasedLinePainter::strokeFlat(StrokeState &state, int x1, int y1, int x2, int y2, int caps)
{
    Pixel last = state.lastPixel;
    Direction dir = LeftToRight;
    const bool swapped = x1 > x2;
    if (swapped) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        caps = swappedCaps(caps);
        dir = RightToLeft;
    }
    const int yinc = slope16(y2 - y1, x2 - x1);
    int y = y1 * (1 << 10);
    if ((state.lastDir ^ (LeftToRight | RightToLeft)) == dir)
        caps |= swapped ? CapEnd : CapBegin;
    if (caps & CapBegin) {
        x1 -= Half;
        y -= yinc >> 1;
    }
    if (caps & CapEnd)
        x2 += Half;

    int x = (x1 + Half) >> 6;
    int xs = (x2 + Half) >> 6;
    const int round = yinc > 0 ? Half : 0;
    if ((caps & CapBegin) && state.lastPixel.x == x + 1)
        ++x;
    if (x != xs) {
        y += ((x * One) + round - x1) * yinc >> 6;
        Pixel first{x, y >> 16};
        last = {xs - 1, (y + (xs - x - 1) * yinc) >> 16};
        if (swapped)
            std::swap(first, last);
        const bool axisAligned = std::abs(yinc) < (1 << 14);
        const Pixel &before = state.lastPixel;
        if (before.x > INT_MIN) {
            if (first.x == before.x && first.y == before.y) {
                if (swapped) {
                    --xs;
                } else {
                    ++x;
                    y += yinc;
                }
            } else if (state.lastDir != dir
                       && ((axisAligned && state.lastAxisAligned && before.x != first.x && before.y != first.y)
                           || std::abs(before.x - first.x) > 1 || std::abs(before.y - first.y) > 1)) {
                if (swapped) {
                    ++xs;
                } else {
                    --x;
                    y -= yinc;
                }
            } else if (state.lastDir == dir && std::abs(before.x - first.x) <= 1
                       && std::abs(before.y - first.y) > 1) {
                y += yinc >> 1;
                last.y = swapped ? y >> 16 : (y + (xs - x - 1) * yinc) >> 16;
            }
        }
        state.lastDir = dir;
        state.lastAxisAligned = axisAligned;
        do {
            plot(x, y >> 16);
            y += yinc;
        } while (++x < xs);
    }
    state.lastPixel = last;
}
