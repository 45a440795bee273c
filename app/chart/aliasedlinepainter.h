#pragma once

#include <QColor>
#include <QImage>
#include <QLine>
#include <QPolygon>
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
//
// A line w pixels wide (brush w >= 2) is that one-pixel line made w times
// thicker, by this rule: every pixel (x, y) that the one-pixel line paints,
// stepped in an image grown by w - 1 pixels on every side (so that a pixel
// just outside still reaches in), becomes the w x w square of pixels
// x - w/2 ... x - w/2 + w - 1 across and y - w/2 ... y - w/2 + w - 1 down (w/2
// rounded down). A horizontal or vertical line is then exactly what QPainter
// paints with a square-capped pen w pixels wide; a slanted one keeps the
// one-pixel line's steps, each w pixels thick, so that a level run followed
// by a drop lands where its vertices are. The cost is the pixels painted:
// a vertical run is one rectangle, and what the one-pixel line leaves to
// QPainter is stepped by it into a mask and thickened from there.
class AliasedLinePainter
{
public:
    AliasedLinePainter(QImage &image, const QColor &color, int brush = 1);
    ~AliasedLinePainter();

    // Paints only device columns left ... end - 1 from here on, as a clip
    // rectangle of that width would.
    void setClip(int left, int end);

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
    bool inClip(int x) const { return unsigned(x - clipLeft) < unsigned(clipEnd - clipLeft); }
    void plot(int x, int y)
    {
        if (brush == 1) {
            if (inClip(x) && unsigned(y) < unsigned(height))
                pixels[y * stride + x] = color;
        } else {
            fillSquares(x, y, y + 1);
        }
    }
    // The squares of the pixels top ... end - 1 of column x, clipped.
    void fillSquares(int x, int top, int end) { fillBlock(x, x + 1, top, end); }
    // The squares of the pixels of columns left ... right - 1, rows top ... end - 1, clipped.
    void fillBlock(int left, int right, int top, int end);
    void paintColumn(int x, int top, int end);
    void paintColumns(const std::vector<Rows> &columns);
    void paintRuns(const std::vector<Rows> &columns);
    QPainter &fallback();
    void applyClip(QPainter &onto) const;
    void thickenMask();

    QImage &target;
    int brush = 1;
    int lead = 0;   // brush / 2: how far a square reaches up and left of its pixel
    int margin = 0; // brush - 1: how far outside the image a pixel still reaches in
    // Where a brush wider than one pixel leaves a line to QPainter: the
    // one-pixel line in an image grown by the margin, thickened at the end.
    QImage mask;
    quint32 *pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    int clipLeft = 0;
    int clipEnd = 0;
    QColor penColor;
    quint32 color;
    bool direct = false;
    QPainter *painter = nullptr;
    // Per pixel column (from -margin on), the rows painted by the vertical lines.
    std::vector<Rows> covered;
};
