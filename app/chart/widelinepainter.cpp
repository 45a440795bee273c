#include "widelinepainter.h"

#include "aliasedlinepainter.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The first pixel whose centre lies beyond an edge: the fill counts a centre on
// the edge that ends a span, not on the one that starts it.
int firstCentreBeyond(qreal edge)
{
    return int(std::floor(edge - 0.5)) + 1;
}

// A piece cut - vertex - vertex - cut: from half the pen's width up (or down)
// through the first vertex, across by (dx, dy) to the second vertex and half
// the pen's width on up (or down). The shapes painted from the cache: between
// columns up to MaxApart pixels apart and up to MaxRise rows up or down.
constexpr int MaxApart = 15;
constexpr int MaxRise = 255;
constexpr int MaxWidth = 63;

struct PieceShape
{
    bool firstFromAbove;
    int dx;
    int dy;
    bool lastDown;
    int width;

    quint32 key() const
    {
        return quint32(firstFromAbove) | quint32(lastDown) << 1 | quint32(dx) << 2 | quint32(dy + MaxRise) << 6
             | quint32(width) << 15;
    }
};

// Whether the stroker's outline of the piece lands on the same 26.6 fixed-point
// coordinates, relative to the first vertex, wherever that vertex is. Its
// vertices are the piece's own (whole pixels and the cuts' halves: exact) and
// those moved by half the pen's width across or along a segment, by
// (w / 2) * (dx, dy) / length for the middle one. Such a component is
// v = 32 * w * d / length in 26.6 units; added to a whole vertex it converts to
// the same offset wherever the vertex is, unless v is within rounding of a
// multiple of 1/2 (where the conversion, rounding or truncating, could go
// either way).
bool translatesExactly(const PieceShape &shape)
{
    if (shape.dx == 0 || shape.dy == 0)
        return true;
    const double length = std::sqrt(double(shape.dx) * shape.dx + double(shape.dy) * shape.dy);
    for (const int d : {shape.dx, shape.dy}) {
        const double twice = 64.0 * shape.width * std::abs(d) / length;
        const double fraction = twice - std::floor(twice);
        if (fraction < 1e-6 || fraction > 1 - 1e-6)
            return false;
    }
    return true;
}

// The pixels that QPainter paints for the piece, relative to its first vertex,
// rendered once per shape. The painter (and this cache) is used on the GUI
// thread only.
const QVector<QPoint> &piecePixels(const PieceShape &shape, const QPen &pen)
{
    static QHash<quint32, QVector<QPoint>> cache;
    const auto found = cache.constFind(shape.key());
    if (found != cache.constEnd())
        return *found;
    // Room of the pen's width and two pixels more around the piece: nothing is clipped.
    const int margin = shape.width + 2;
    const QPoint origin(margin, std::max(0, -shape.dy) + margin);
    QImage image(shape.dx + 2 * margin + 1, std::abs(shape.dy) + 2 * margin + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        const qreal half = shape.width / 2.0;
        QPainter painter(&image);
        QPen black = pen;
        black.setColor(Qt::black);
        painter.setPen(black);
        QPainterPath path;
        path.moveTo(origin + QPointF(0, shape.firstFromAbove ? -half : half));
        path.lineTo(origin);
        path.lineTo(origin + QPointF(shape.dx, shape.dy));
        path.lineTo(origin + QPointF(shape.dx, shape.dy + (shape.lastDown ? half : -half)));
        painter.drawPath(path);
    }
    QVector<QPoint> pixels;
    for (int row = 0; row < image.height(); ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            if (qGray(line[column]) < 128)
                pixels << QPoint(column, row) - origin;
        }
    }
    return *cache.insert(shape.key(), pixels);
}

} // namespace

WideLinePainter::WideLinePainter(QImage &image, const QPen &pen)
    : target(image), pen(pen), width(std::max(2, pen.width()))
{
    direct = pen.color().alpha() == 255 && pen.style() == Qt::SolidLine && pen.width() >= 2
             && pen.width() <= MaxWidth
             && (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
    clipEnd = image.width();
}

void WideLinePainter::setClip(int left, int end)
{
    clipLeft = std::max(0, left);
    clipEnd = std::min(target.width(), end);
}

void WideLinePainter::applyClip(QPainter &painter) const
{
    if (clipLeft > 0 || clipEnd < target.width())
        painter.setClipRect(clipRect());
}

// The pixels whose centres lie in the band's stroke, (x - w/2, x + w/2] across
// and (top, bottom] down, as a vertical line of rows for each pixel column.
void WideLinePainter::addBand(QVector<QLine> &bands, int x, int top, int bottom) const
{
    const qreal half = width / 2.0;
    const int left = std::max(0, firstCentreBeyond(x - half));
    const int right = std::min(target.width(), firstCentreBeyond(x + half));
    const int first = std::max(0, firstCentreBeyond(top));
    const int end = std::min(target.height(), firstCentreBeyond(bottom));
    if (first >= end)
        return;
    for (int column = left; column < right; ++column)
        bands << QLine(column, first, column, end - 1);
}

// A piece cut - vertex - vertex - cut between neighbouring columns is painted
// as QPainter paints it: the pixels it paints for the same shape elsewhere,
// moved by the first vertex. Translated so, the outline lands on the same 26.6
// coordinates, moved by whole pixels, and the fill's stepping is the same
// there. Pieces of other shapes, or near the image's edges, are left to QPainter.
bool WideLinePainter::addPiece(QVector<QPoint> &pixels, bool firstFromAbove, const QPoint &vertex1,
                               const QPoint &vertex2, bool lastDown) const
{
    const PieceShape shape{firstFromAbove, vertex2.x() - vertex1.x(), vertex2.y() - vertex1.y(), lastDown, width};
    if (shape.dx < 1 || shape.dx > MaxApart || std::abs(shape.dy) > MaxRise || !translatesExactly(shape))
        return false;
    // Inside the image by the piece's extent and the pen's width more: nothing clipped.
    const QRect extent = QRect(vertex1, vertex2).normalized().adjusted(-width - 1, -width - 1, width + 1, width + 1);
    if (!target.rect().contains(extent))
        return false;
    for (const QPoint &pixel : piecePixels(shape, pen))
        pixels << vertex1 + pixel;
    return true;
}

// With a 2-pixel pen, a piece cut - vertex - ... - vertex - cut whose middle
// segments are level (joined straight on, which adds nothing) is stroked with
// every outline edge on whole pixels but the bevels': the union of the
// segments' rectangles, 2 pixels wide, and of the two bevels, each half of the
// pixel outside its corner. A bevel's diagonal runs through that pixel's
// centre, which the fill counts where the diagonal ends a covered span on the
// right (the second bevel), not where it starts one (the first). Such a piece,
// of any length, goes into spans. turnsDown: the last segment goes down.
bool WideLinePainter::addLevelPiece(QVector<QRect> &spans, const QPoint &vertex1, const QPoint &vertex2,
                                    bool turnsDown) const
{
    if (width != 2 || vertex1.y() != vertex2.y() || vertex2.x() <= vertex1.x())
        return false;
    const int x1 = vertex1.x();
    const int x2 = vertex2.x();
    const int y = vertex1.y();
    if (x1 < 1 || x2 >= target.width() || y < 2 || y + 1 >= target.height())
        return false;
    // The vertical segments, caps included, lie inside their columns' bands;
    // the level segment and the second bevel's pixel (above the corner where
    // the line turns down) are what the piece adds.
    spans << QRect(x1, y - 1, x2 - x1, 2);
    spans << QRect(x2, turnsDown ? y - 1 : y, 1, 1);
    return true;
}

void WideLinePainter::drawPolyline(const QPolygon &polyline)
{
    const int n = polyline.size();
    if (!direct || n < 3) {
        QPainter painter(&target);
        applyClip(painter);
        painter.setPen(pen);
        painter.drawPolyline(polyline);
        return;
    }
    const qreal half = width / 2.0;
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
    // it can be painted here: its start (half the pen's width into the cut
    // column's last vertical segment) and the index of that column's last
    // vertex. Columns that are not cut, on the same row, keep it open as one
    // level run.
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
        const qreal into = cut && polyline.at(entry).y() > rowFirst ? half : -half;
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
        const qreal outOf = rowLast > polyline.at(exit).y() ? half : -half;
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
    AliasedLinePainter bandPainter(target, pen.color());
    bandPainter.setClip(clipLeft, clipEnd);
    bandPainter.drawLines(bands);
    if (!pieces.isEmpty() || !spans.isEmpty()) {
        const quint32 color = pen.color().rgba();
        quint32 *pixels = reinterpret_cast<quint32 *>(target.bits());
        const qsizetype stride = target.bytesPerLine() / 4;
        for (const QPoint &pixel : qAsConst(pieces)) {
            if (pixel.x() >= clipLeft && pixel.x() < clipEnd)
                pixels[pixel.y() * stride + pixel.x()] = color;
        }
        for (const QRect &whole : qAsConst(spans)) {
            const QRect span = whole & clipRect();
            for (int row = span.top(); row <= span.bottom(); ++row)
                std::fill_n(pixels + row * stride + span.left(), span.width(), color);
        }
    }
    QPainter painter(&target);
    applyClip(painter);
    painter.setPen(pen);
    // Uncut, the polyline is one piece, which may end where it starts: a path
    // would then be stroked as closed, a polyline is not.
    if (cuts == 0) {
        painter.drawPolyline(polyline);
        return;
    }
    for (const QPainterPath &piece : qAsConst(paths))
        painter.drawPath(piece);
}
