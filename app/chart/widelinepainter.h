#pragma once

#include <QColor>
#include <QImage>
#include <QLine>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QVector>

// Paints solid polylines with integer vertices and a pen 2 or more pixels wide
// into a 32-bit image without a transform, pixel for pixel as QPainter paints
// them: it strokes the pen as an outline (square caps, bevel joins) and fills
// that without antialiasing. Such a fill costs, on every row, every edge that
// crosses it, which for a polyline with tall vertical runs side by side (a dense
// series) grows with their number.
//
// Inside one pixel column every segment is vertical; their strokes unite into
// one band from the column's highest to its lowest row, and a join between two
// vertical segments adds nothing. The band is filled here directly, with the
// fill's own rule for pixel centres on its edges (a centre on the left or top
// edge is outside, one on the right or bottom edge inside). The rest goes to
// QPainter as short pieces: from half the pen's width into a column's first
// vertical segment back through the column's first vertex, across to the next
// column's first vertex and half the pen's width into its first vertical
// segment, and so on. The pieces keep every join and every segment that is not
// vertical exactly; their square caps at the cuts end inside the bands, since a
// vertical run is at least as long as the pen is wide. The first and the last
// column of a polyline, where its own caps are, go to QPainter whole.
//
// A piece moved by whole pixels has its outline moved by whole pixels: a piece
// between neighbouring columns is painted here with the pixels QPainter paints
// for the same shape, rendered once and kept, and a level piece of a 2-pixel pen
// (through any number of columns that are not cut) with the pixels of its
// rectangles and one bevel.
class QPainter;

class WideLinePainter
{
public:
    WideLinePainter(QImage &image, const QPen &pen);

    // Paints only device columns left ... end - 1 from here on, as a clip
    // rectangle of that width would.
    void setClip(int left, int end);

    void drawPolyline(const QPolygon &polyline);

private:
    QRect clipRect() const { return QRect(clipLeft, 0, clipEnd - clipLeft, target.height()); }
    void applyClip(QPainter &painter) const;

    void addBand(QVector<QLine> &bands, int x, int top, int bottom) const;
    bool addLevelPiece(QVector<QRect> &spans, const QPoint &vertex1, const QPoint &vertex2, bool turnsDown) const;
    bool addPiece(QVector<QPoint> &pixels, bool firstFromAbove, const QPoint &vertex1, const QPoint &vertex2,
                  bool lastDown) const;

    QImage &target;
    QPen pen;
    int width = 2;
    bool direct = false;
    int clipLeft = 0;
    int clipEnd = 0;
};
