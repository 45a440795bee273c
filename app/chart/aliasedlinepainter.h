#pragma once

#include <QColor>
#include <QImage>
#include <QLine>
#include <QPolygon>
#include <QRect>
#include <QVector>

#include <climits>
#include <vector>

class QPainter;

// Paints solid one-pixel lines with integer end points straight into a 32-bit
// image, pixel for pixel as QPainter's raster engine paints them with an
// opaque, aliased, square-capped pen of width 0 or 1 and no transform: the
// same 26.6 fixed-point stepping, the same caps and the same dropout control
// where two segments meet. QPainter hands every pixel of such a line to its
// span pipeline, which at a million points costs far more than the pixels.
//
// What it cannot paint exactly (another image format, a translucent colour, a
// closed polyline, a vertex far enough outside the image to be clipped) it
// leaves to QPainter.
class AliasedLinePainter
{
public:
    AliasedLinePainter(QImage &image, const QColor &color);
    ~AliasedLinePainter();

    // As QPainter::drawPolyline and QPainter::drawLines. The rows that vertical
    // lines painted are remembered, and polylines drawn afterwards skip them in
    // their own vertical runs: the pixels are the same, painted once.
    void drawPolyline(const QPolygon &polyline);
    void drawLines(const QVector<QLine> &lines);

private:
    enum Direction { NoDirection = 0, TopToBottom = 1, BottomToTop = 2, LeftToRight = 4, RightToLeft = 8 };
    enum Caps { NoCaps = 0, CapBegin = 1, CapEnd = 2 };
    struct Pixel
    {
        int x;
        int y;
    };

    // Rows top ... end - 1 of one pixel column.
    struct Rows
    {
        int top = 0;
        int end = 0;
    };

    // The stepper's state between the segments of one polyline.
    struct StrokeState
    {
        Pixel lastPixel{INT_MIN, INT_MIN}; // none yet
        Direction lastDir = NoDirection;
        bool lastAxisAligned = false;
    };

    bool paintsExactly(const QPoint &p) const;
    void stroke(StrokeState &state, QPoint from, QPoint to, int caps);
    template <bool Steep>
    void strokeAlong(StrokeState &state, int major1, int minor1, int major2, int minor2, int caps);
    void plot(int x, int y)
    {
        if (unsigned(x) < unsigned(width) && unsigned(y) < unsigned(height))
            pixels[y * stride + x] = color;
    }
    void paintColumn(int x, int top, int end);
    void paintColumns(const std::vector<Rows> &columns);
    QPainter &fallback();

    QImage &target;
    quint32 *pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    QColor penColor;
    quint32 color;
    bool direct = false;
    QPainter *painter = nullptr;
    // Per pixel column, the rows painted by the vertical lines.
    std::vector<Rows> covered;
};

// Paints solid width-1 polylines with integer vertices into a 32-bit image
// whose device pixel ratio is not 1, pixel for pixel as QPainter paints them
// there: the pen scales with the ratio, so QPainter strokes it as an outline
// (square caps, bevel joins) and fills that without antialiasing. Such a fill
// costs, on every row, every edge that crosses it, which for a polyline with
// tall vertical runs side by side (a dense series) grows with their number.
//
// Inside one pixel column (logical) every segment is vertical; their strokes
// unite into one band from the column's highest to its lowest row, and a join
// between two vertical segments adds nothing. The band is filled here directly,
// with the fill's own rule for pixel centres on its top and bottom edges. The
// rest goes to QPainter as short pieces: from half a pixel into a column's
// first vertical segment back through the column's first vertex, across to
// the next column's first vertex and half a pixel into its first vertical
// segment, and so on. The pieces keep every join and every segment that is not
// vertical exactly; their square caps at the cuts end inside the bands. The
// first and the last column of a polyline, where its own caps are, go to
// QPainter whole. Exact where the scaled vertices and the pen's half width are
// multiples of 1/64 device pixel, as at 125, 150, 175 and 200 %.
//
// At 200 % a logical pixel is two device pixels, so a piece moved by whole
// logical pixels has its outline moved by whole device pixels: a piece between
// neighbouring columns is painted here with the pixels QPainter paints for the
// same shape, rendered once and kept, and a level piece (through any number of
// columns that are not cut) with the pixels of its rectangles and one bevel.
class ScaledLinePainter
{
public:
    ScaledLinePainter(QImage &image, const QColor &color);

    void drawPolyline(const QPolygon &polyline);

private:
    void addBand(QVector<QLine> &bands, int x, int top, int bottom) const;
    bool addLevelPiece(QVector<QRect> &spans, const QPoint &vertex1, const QPoint &vertex2, bool turnsDown) const;
    bool addPiece(QVector<QPoint> &pixels, bool firstFromAbove, const QPoint &vertex1, const QPoint &vertex2,
                  bool lastDown) const;

    QImage &target;
    QColor penColor;
    bool direct = false;
    qreal ratio = 1.0;
};
