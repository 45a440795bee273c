#include "aliasedlinepainter.h"

#include <QPainter>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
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

AliasedLinePainter::AliasedLinePainter(QImage &image, const QColor &color, int brush)
    : target(image), brush(std::max(1, brush)), lead(this->brush / 2), margin(this->brush - 1), penColor(color),
      color(color.rgba())
{
    direct = color.alpha() == 255
             && (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
    if (direct) {
        pixels = reinterpret_cast<quint32 *>(image.bits());
        stride = image.bytesPerLine() / 4;
        width = image.width();
        height = image.height();
    }
    clipEnd = image.width();
}

void AliasedLinePainter::setClip(int left, int end)
{
    clipLeft = std::max(0, left);
    clipEnd = std::min(target.width(), end);
    if (painter)
        applyClip(*painter);
}

void AliasedLinePainter::applyClip(QPainter &onto) const
{
    if (clipLeft > 0 || clipEnd < target.width())
        onto.setClipRect(QRect(clipLeft, 0, clipEnd - clipLeft, target.height()));
}

AliasedLinePainter::~AliasedLinePainter()
{
    delete painter;
    if (!mask.isNull())
        thickenMask();
}

QPainter &AliasedLinePainter::fallback()
{
    if (!painter) {
        if (brush == 1) {
            painter = new QPainter(&target);
            applyClip(*painter);
        } else {
            mask = QImage(target.width() + 2 * margin, target.height() + 2 * margin,
                          QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            painter = new QPainter(&mask);
            // The mask is grown by the margin on every side.
            painter->translate(margin, margin);
        }
        painter->setPen(QPen(penColor, 1));
    }
    return *painter;
}

// The pixels QPainter stepped into the mask, each made the brush's square.
void AliasedLinePainter::thickenMask()
{
    QImage overlay;
    if (!direct) {
        overlay = QImage(target.size(), QImage::Format_ARGB32_Premultiplied);
        overlay.fill(Qt::transparent);
        pixels = reinterpret_cast<quint32 *>(overlay.bits());
        stride = overlay.bytesPerLine() / 4;
        width = overlay.width();
        height = overlay.height();
        color = qPremultiply(penColor.rgba());
    }
    for (int row = 0; row < mask.height(); ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(mask.constScanLine(row));
        for (int column = 0; column < mask.width(); ++column) {
            if (qAlpha(line[column]) != 0)
                fillSquares(column - margin, row - margin, row - margin + 1);
        }
    }
    if (!direct) {
        QPainter onto(&target);
        applyClip(onto);
        onto.drawImage(0, 0, overlay);
    }
}

void AliasedLinePainter::fillBlock(int left, int right, int top, int end)
{
    const int first = std::max({left - lead, clipLeft, 0});
    const int last = std::min({right - lead + brush - 1, clipEnd, width});
    const int firstRow = std::max(top - lead, 0);
    const int endRow = std::min(end - lead + brush - 1, height);
    for (int row = firstRow; row < endRow; ++row)
        std::fill(pixels + row * stride + first, pixels + row * stride + std::max(first, last), color);
}

// A vertex within a pixel of the image (grown by the margin) is never
// clipped, so it is stepped as is.
bool AliasedLinePainter::paintsExactly(const QPoint &p) const
{
    return p.x() >= -1 - margin && p.x() <= width + 1 + margin && p.y() >= -1 - margin
        && p.y() <= height + 1 + margin;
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
    const auto paint = [this, x](int from, int to) {
        if (brush > 1) {
            if (from < to)
                fillSquares(x, from, to);
            return;
        }
        quint32 *column = pixels + x;
        for (int row = from; row < to; ++row)
            column[row * stride] = color;
    };
    if (covered.empty()) {
        paint(top, end);
        return;
    }
    const Rows done = covered[size_t(x + margin)];
    paint(top, std::min(end, done.top));
    paint(std::max(top, done.end), end);
}

void AliasedLinePainter::drawLines(const QVector<QLine> &lines)
{
    // Every line starts afresh with both caps, so what one leaves behind changes
    // nothing for the next. A vertical line paints the rows between its ends,
    // both included (the square caps reach half a pixel beyond them); those are
    // gathered and painted together, one per pixel column.
    std::vector<Rows> columns(direct ? size_t(width + 2 * margin) : 0);
    for (const QLine &line : lines) {
        if (!direct || !paintsExactly(line.p1()) || !paintsExactly(line.p2())) {
            fallback().drawLine(line);
            continue;
        }
        if (line.p1() == line.p2()) {
            plot(line.x1(), line.y1());
            continue;
        }
        const int top = std::max(-margin, std::min(line.y1(), line.y2()));
        const int end = std::min(height + margin, std::max(line.y1(), line.y2()) + 1);
        const int slot = line.x1() + margin;
        Rows *rows = line.x1() == line.x2() && unsigned(slot) < unsigned(columns.size()) ? &columns[size_t(slot)]
                                                                                         : nullptr;
        if (rows && rows->top >= rows->end) {
            if (top < end)
                *rows = {top, end};
            continue;
        }
        StrokeState state;
        stroke(state, line.p1(), line.p2(), CapBegin | CapEnd);
    }
    paintColumns(columns);
    covered = std::move(columns);
}

// The rows of each pixel column (from -margin on), each pixel made the
// brush's square: for each of the square's columns, the rows of every pixel
// column grown by the brush, moved to that column.
void AliasedLinePainter::paintColumns(const std::vector<Rows> &columns)
{
    if (brush == 1) {
        paintRuns(columns);
        return;
    }
    // Where the grown rows of the pixel columns that reach one image column
    // overlap or touch, as they do along a dense series, they are one run of
    // that column; the others are painted one more time each.
    std::vector<Rows> merged(static_cast<size_t>(width));
    std::vector<std::vector<Rows>> apart;
    for (int x = 0; x < width; ++x) {
        Rows &run = merged[size_t(x)];
        for (int s = 0; s < brush; ++s) {
            const Rows &rows = columns[size_t(x + lead - s + margin)];
            if (rows.top >= rows.end)
                continue;
            const Rows grown{std::max(0, rows.top - lead), std::min(height, rows.end - lead + brush - 1)};
            if (run.top >= run.end) {
                run = grown;
            } else if (grown.top <= run.end && grown.end >= run.top) {
                run = {std::min(run.top, grown.top), std::max(run.end, grown.end)};
            } else {
                size_t pass = 0;
                while (pass < apart.size() && apart[pass][size_t(x)].top < apart[pass][size_t(x)].end)
                    ++pass;
                if (pass == apart.size())
                    apart.emplace_back(static_cast<size_t>(width));
                apart[pass][size_t(x)] = grown;
            }
        }
    }
    paintRuns(merged);
    for (const std::vector<Rows> &more : apart)
        paintRuns(more);
}

// Tall columns side by side are painted row by row, so that the writes run
// along the memory instead of touching a new cache line at every pixel.
void AliasedLinePainter::paintRuns(const std::vector<Rows> &columns)
{
    int firstX = width;
    int endX = 0;
    int firstRow = height;
    int endRow = 0;
    qint64 count = 0;
    for (int x = clipLeft; x < std::min(clipEnd, int(columns.size())); ++x) {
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
        strokeAlong<true>(state, y1, x1, y2, x2, caps);
    else if (x1 != x2)
        strokeAlong<false>(state, x1, y1, x2, y2, caps);
}

// Steps a segment one pixel at a time along its major axis (rows when it is
// steep, columns otherwise), the other coordinate following the slope in 16.16
// fixed point. Where the segment meets the one before, the joint pixel is
// painted once, a missing one is added, and a square cap is added where the
// line turns back on itself.
template <bool Steep>
void AliasedLinePainter::strokeAlong(StrokeState &state, int major1, int minor1, int major2, int minor2, int caps)
{
    const auto pixelAt = [](int major, int minor) { return Steep ? Pixel{minor, major} : Pixel{major, minor}; };
    const Direction forward = Steep ? TopToBottom : LeftToRight;
    const Direction backward = Steep ? BottomToTop : RightToLeft;
    Pixel last = state.lastPixel;
    Direction dir = forward;
    const bool swapped = major1 > major2;
    if (swapped) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
        caps = swappedCaps(caps);
        dir = backward;
    }
    const int inc = slope16(minor2 - minor1, major2 - major1);
    int minor = minor1 * (1 << 10);
    if ((state.lastDir ^ (forward | backward)) == dir)
        caps |= swapped ? CapEnd : CapBegin;
    if (caps & CapBegin) {
        major1 -= Half;
        minor -= inc >> 1;
    }
    if (caps & CapEnd)
        major2 += Half;

    int major = (major1 + Half) >> 6;
    int end = (major2 + Half) >> 6;
    const int round = inc > 0 ? Half : 0;
    if ((caps & CapBegin) && (Steep ? state.lastPixel.y : state.lastPixel.x) == major + 1)
        ++major;
    if (major != end) {
        minor += ((major * One) + round - major1) * inc >> 6;
        Pixel first = pixelAt(major, minor >> 16);
        last = pixelAt(end - 1, (minor + (end - major - 1) * inc) >> 16);
        if (swapped)
            std::swap(first, last);
        const bool axisAligned = std::abs(inc) < (1 << 14);
        const Pixel &before = state.lastPixel;
        if (before.x > INT_MIN) {
            if (first.x == before.x && first.y == before.y) {
                if (swapped) {
                    --end;
                } else {
                    ++major;
                    minor += inc;
                }
            } else if (state.lastDir != dir
                       && ((axisAligned && state.lastAxisAligned && before.x != first.x && before.y != first.y)
                           || std::abs(before.x - first.x) > 1 || std::abs(before.y - first.y) > 1)) {
                if (swapped) {
                    ++end;
                } else {
                    --major;
                    minor -= inc;
                }
            } else if (state.lastDir == dir && std::abs(before.x - first.x) <= 1
                       && std::abs(before.y - first.y) > 1) {
                // Compared in x and y alike for both axes, as the raster engine does.
                minor += inc >> 1;
                (Steep ? last.x : last.y) = swapped ? minor >> 16 : (minor + (end - major - 1) * inc) >> 16;
            }
        }
        state.lastDir = dir;
        state.lastAxisAligned = axisAligned;
        const int x = minor >> 16;
        if (Steep && inc == 0 && x >= -margin && x < width + margin) {
            if (brush > 1 || inClip(x))
                paintColumn(x, std::max(major, -margin), std::min(std::max(end, major + 1), height + margin));
        } else if (brush > 1) {
            // The squares of each run of pixels on one row (or column) at once.
            int runStart = major;
            int runMinor = minor >> 16;
            const auto fillRun = [&](int runEnd) {
                if (Steep)
                    fillBlock(runMinor, runMinor + 1, runStart, runEnd);
                else
                    fillBlock(runStart, runEnd, runMinor, runMinor + 1);
            };
            do {
                if (minor >> 16 != runMinor) {
                    fillRun(major);
                    runStart = major;
                    runMinor = minor >> 16;
                }
                minor += inc;
            } while (++major < end);
            fillRun(major);
        } else {
            do {
                const Pixel p = pixelAt(major, minor >> 16);
                plot(p.x, p.y);
                minor += inc;
            } while (++major < end);
        }
    }
    state.lastPixel = last;
}
