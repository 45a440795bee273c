#include "aliasedlinepainter.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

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
        if (Steep && inc == 0 && unsigned(minor >> 16) < unsigned(width)) {
            paintColumn(minor >> 16, std::max(major, 0), std::min(std::max(end, major + 1), height));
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

ScaledLinePainter::ScaledLinePainter(QImage &image, const QColor &color)
    : target(image), penColor(color), ratio(image.devicePixelRatio())
{
    direct = color.alpha() == 255
             && (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
}

// The device pixels whose centres lie in the band's stroke, [x - 1/2, x + 1/2]
// across and [top, bottom] down (logical), as a vertical line of rows for each
// device pixel column: as in the fill, a centre on the bottom edge belongs to
// the band, one on the top edge does not.
void ScaledLinePainter::addBand(QVector<QLine> &bands, int x, int top, int bottom) const
{
    const auto firstCentreFrom = [](qreal edge) { return int(std::ceil(edge - 0.5)); };
    const auto firstCentreBelow = [](qreal edge) { return int(std::floor(edge - 0.5)) + 1; };
    const int left = std::max(0, firstCentreFrom(ratio * (x - 0.5)));
    const int right = std::min(target.width(), firstCentreFrom(ratio * (x + 0.5)));
    const int first = std::max(0, firstCentreBelow(ratio * top));
    const int end = std::min(target.height(), firstCentreBelow(ratio * bottom));
    if (first >= end)
        return;
    for (int column = left; column < right; ++column)
        bands << QLine(column, first, column, end - 1);
}

namespace {

// A piece cut - vertex - vertex - cut: from half a pixel up (or down) through
// the first vertex, across by (dx, dy) to the second vertex and half a pixel on
// up (or down).
// The shapes painted from the cache: between neighbouring columns (one or two
// apart) and up to MaxRise rows up or down, at most 2040 of them.
constexpr int MaxApart = 2;
constexpr int MaxRise = 127;

struct PieceShape
{
    bool firstFromAbove;
    int dx;
    int dy;
    bool lastDown;

    quint32 key() const
    {
        return quint32(firstFromAbove) | quint32(lastDown) << 1 | quint32(dx) << 2 | quint32(dy + MaxRise) << 4;
    }
};

// Whether the stroker's outline of the piece lands on the same 26.6 device
// coordinates, relative to the first vertex, wherever that vertex is. Its
// vertices are the piece's own (on whole and half logical pixels: exact) and
// those moved by the half pen width across or along a segment, by
// 0.5 * (dx, dy) / length for the middle one. At ratio 2 such a component is
// v = 64 * d / length in 26.6 units; added to a vertex it converts to the same
// offset wherever the vertex is, unless v is within rounding of a multiple of
// 1/2 (where the conversion, rounding or truncating, could go either way).
bool translatesExactly(const PieceShape &shape)
{
    if (shape.dx == 0 || shape.dy == 0)
        return true;
    const double length = std::sqrt(double(shape.dx) * shape.dx + double(shape.dy) * shape.dy);
    for (const int d : {shape.dx, shape.dy}) {
        const double twice = 2 * 64 * std::abs(d) / length;
        const double fraction = twice - std::floor(twice);
        if (fraction < 1e-6 || fraction > 1 - 1e-6)
            return false;
    }
    return true;
}

// The device pixels that QPainter paints for the piece at ratio 2, relative to
// its first vertex, rendered once per shape. The painter (and this cache) is
// used on the GUI thread only.
const QVector<QPoint> &piecePixels(const PieceShape &shape)
{
    static QHash<quint32, QVector<QPoint>> cache;
    const auto found = cache.constFind(shape.key());
    if (found != cache.constEnd())
        return *found;
    // Two logical pixels of room around the piece: nothing is clipped.
    const int top = std::min(0, shape.dy) - 2;
    const int left = -2;
    QImage image(2 * (shape.dx + 5), 2 * (std::abs(shape.dy) + 5), QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        const QPointF origin(-left, -top);
        QPainterPath path;
        path.moveTo(origin + QPointF(0, shape.firstFromAbove ? -0.5 : 0.5));
        path.lineTo(origin);
        path.lineTo(origin + QPointF(shape.dx, shape.dy));
        path.lineTo(origin + QPointF(shape.dx, shape.dy + (shape.lastDown ? 0.5 : -0.5)));
        painter.drawPath(path);
    }
    QVector<QPoint> pixels;
    for (int row = 0; row < image.height(); ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            if (qGray(line[column]) < 128)
                pixels << QPoint(column + 2 * left, row + 2 * top);
        }
    }
    return *cache.insert(shape.key(), pixels);
}

} // namespace

// At ratio 2 a piece cut - vertex - vertex - cut between neighbouring columns
// is painted as QPainter paints it: the pixels it paints for the same shape
// elsewhere, moved by the first vertex (a whole number of device pixels, 2 per
// logical one). Translated so, the outline lands on the same 26.6 coordinates,
// moved by whole pixels, and the fill's stepping is the same there. Pieces of
// other shapes, or near the image's edges, are left to QPainter.
bool ScaledLinePainter::addPiece(QVector<QPoint> &pixels, bool firstFromAbove, const QPoint &vertex1,
                                 const QPoint &vertex2, bool lastDown) const
{
    const PieceShape shape{firstFromAbove, vertex2.x() - vertex1.x(), vertex2.y() - vertex1.y(), lastDown};
    if (ratio != 2.0 || shape.dx < 1 || shape.dx > MaxApart || std::abs(shape.dy) > MaxRise
        || !translatesExactly(shape))
        return false;
    // Inside the image by the piece's extent and a pixel more: nothing clipped.
    const QRect inside(0, 0, target.width() / 2, target.height() / 2);
    const QRect extent = QRect(vertex1, vertex2).normalized().adjusted(-2, -2, 2, 2);
    if (!inside.contains(extent))
        return false;
    const QPoint origin = 2 * vertex1;
    for (const QPoint &pixel : piecePixels(shape))
        pixels << origin + pixel;
    return true;
}

// At ratio 2 a piece cut - vertex - ... - vertex - cut whose middle segments
// are level (joined straight on, which adds nothing) is stroked with every
// outline edge on whole device pixels but the bevels': the union of the
// segments' rectangles, 2 device pixels wide, and of the two bevels, each half
// of the device pixel outside its corner. A bevel's diagonal runs through that
// pixel's centre, which the fill counts where the diagonal ends a covered span
// on the right (the second bevel), not where it starts one (the first). Such a
// piece, of any length, goes into spans. turnsDown: the last segment goes down.
bool ScaledLinePainter::addLevelPiece(QVector<QRect> &spans, const QPoint &vertex1, const QPoint &vertex2,
                                      bool turnsDown) const
{
    const QRect inside(0, 0, target.width() / 2, target.height() / 2);
    if (ratio != 2.0 || vertex1.y() != vertex2.y() || vertex2.x() <= vertex1.x() || !inside.contains(vertex1)
        || !inside.contains(vertex2))
        return false;
    const int x1 = 2 * vertex1.x();
    const int x2 = 2 * vertex2.x();
    const int y = 2 * vertex1.y();
    if (x1 < 1 || x2 >= target.width() || y < 2 || y + 1 >= target.height())
        return false;
    // The vertical segments, caps included, lie inside their columns' bands;
    // the level segment and the second bevel's pixel (above the corner where
    // the line turns down) are what the piece adds.
    spans << QRect(x1, y - 1, x2 - x1, 2);
    spans << QRect(x2, turnsDown ? y - 1 : y, 1, 1);
    return true;
}

void ScaledLinePainter::drawPolyline(const QPolygon &polyline)
{
    const int n = polyline.size();
    if (!direct || n < 3) {
        QPainter painter(&target);
        painter.setPen(QPen(penColor, 1));
        painter.drawPolyline(polyline);
        return;
    }
    const auto columnEnd = [&polyline, n](int a) {
        int b = a;
        while (b + 1 < n && polyline.at(b + 1).x() == polyline.at(a).x())
            ++b;
        return b;
    };
    // The pieces go out in paths of a few dozen: a fill's cost on each row
    // grows faster than the number of edges that cross it, and the pieces of a
    // flat series all cross the same few rows.
    constexpr int PiecesPerPath = 32;
    QVector<QPainterPath> paths(1);
    QVector<QLine> bands;
    QVector<QPoint> pieces;
    QVector<QRect> spans;
    int cuts = 0;
    QPainterPath *path = &paths.last();
    path->moveTo(polyline.at(0));
    int a = 0;
    int b = columnEnd(0);
    for (int k = 1; k <= b; ++k)
        path->lineTo(polyline.at(k));
    // The piece that starts at the last cut, until a later column shows whether
    // it can be painted here: its start (half a pixel into the cut column's last
    // vertical segment) and the index of that column's last vertex. Columns that
    // are not cut, on the same row, keep it open as one level run.
    bool open = false;
    QPointF openCut;
    int openIndex = 0;
    for (a = b + 1; a < n; a = b + 1) {
        b = columnEnd(a);
        const int x = polyline.at(a).x();
        const int rowFirst = polyline.at(a).y();
        const int rowLast = polyline.at(b).y();
        int entry = a + 1;
        while (entry <= b && polyline.at(entry).y() == rowFirst)
            ++entry;
        const bool cut = b < n - 1 && entry <= b;
        const qreal into = cut && polyline.at(entry).y() > rowFirst ? 0.5 : -0.5;
        // Whether the path's last subpath goes on into this column.
        bool continued = true;
        if (open) {
            const QPoint vertex = polyline.at(openIndex);
            const bool level = rowFirst == vertex.y();
            // A level run through columns that are not cut keeps the piece open.
            if (level && !cut && b < n - 1 && entry > b)
                continue;
            open = false;
            if (cut
                && (level ? addLevelPiece(spans, vertex, polyline.at(a), into > 0)
                          : addPiece(pieces, openCut.y() < vertex.y(), vertex, polyline.at(a), into > 0))) {
                continued = false;
            } else {
                path->moveTo(openCut);
                for (int k = openIndex; k < a; ++k)
                    path->lineTo(polyline.at(k));
            }
        }
        if (!cut) {
            path->lineTo(polyline.at(a));
            for (int k = a + 1; k <= b; ++k)
                path->lineTo(polyline.at(k));
            continue;
        }
        int exit = b - 1;
        while (polyline.at(exit).y() == rowLast)
            --exit;
        int top = std::min(rowFirst, rowLast);
        int bottom = std::max(rowFirst, rowLast);
        for (int k = a + 1; k < b; ++k) {
            top = std::min(top, polyline.at(k).y());
            bottom = std::max(bottom, polyline.at(k).y());
        }
        const qreal outOf = rowLast > polyline.at(exit).y() ? 0.5 : -0.5;
        if (continued) {
            path->lineTo(polyline.at(a));
            path->lineTo(QPointF(x, rowFirst + into));
        }
        if (++cuts % PiecesPerPath == 0) {
            paths.append(QPainterPath());
            path = &paths.last();
        }
        open = true;
        openCut = QPointF(x, rowLast - outOf);
        openIndex = b;
        addBand(bands, x, top, bottom);
    }
    // The bands' pixel columns and the pieces' pixels, painted before a painter
    // holds the image.
    AliasedLinePainter(target, penColor).drawLines(bands);
    if (!pieces.isEmpty() || !spans.isEmpty()) {
        const quint32 color = penColor.rgba();
        quint32 *pixels = reinterpret_cast<quint32 *>(target.bits());
        const qsizetype stride = target.bytesPerLine() / 4;
        for (const QPoint &pixel : qAsConst(pieces))
            pixels[pixel.y() * stride + pixel.x()] = color;
        for (const QRect &span : qAsConst(spans)) {
            for (int row = span.top(); row <= span.bottom(); ++row)
                std::fill_n(pixels + row * stride + span.left(), span.width(), color);
        }
    }
    QPainter painter(&target);
    painter.setPen(QPen(penColor, 1));
    // Uncut, the polyline is one piece, which may end where it starts: a path
    // would then be stroked as closed, a polyline is not.
    if (cuts == 0) {
        painter.drawPolyline(polyline);
        return;
    }
    for (const QPainterPath &piece : qAsConst(paths))
        painter.drawPath(piece);
}
