#pragma once

#include <QColor>
#include <QLine>
#include <QPoint>

class QPainter;

// Horizontal and vertical lines one logical pixel wide on the device pixels,
// w = max(1, floor(ratio)) pixels wide, by AliasedLinePainter's rule: the
// pixels from p to q, each made the w x w square from (x - w/2, y - w/2). The
// chart's axes, ticks and read-out line; QPainter's own wide pen, stroked as
// an outline, puts a cap's edge through pixel centres at odd widths and so
// lands a pixel either side of it by the rounding of its arithmetic.
void drawSolidLine(QPainter &painter, const QColor &color, const QLine &line, int w);

// Dotted lines one logical pixel wide on the device pixels: the ratio-1 dots
// (one pixel on, two off) made w times larger, w on and 2w off, w pixels thick,
// for the horizontal and vertical lines the chart draws dotted (grid lines and
// the selection rectangle). With s = w / 2 (rounded down):
//
// - A line from p to q covers what the solid line covers (AliasedLinePainter's
//   rule): across, the w pixels from p's row (or column) - s on; along, from
//   p - s to q - s + w - 1. Counting those pixels from p's side, 0, 1, 2, ...,
//   the pixels at counts c with c mod 3w < w are painted.
// - A closed polygon counts on from one side to the next: each side from p to
//   q covers the pixels of the line from p to q except the w x w square at p,
//   counted on from where the side before stopped (0 on the first side), so
//   that the square at the first corner is the last side's.
//
// At w = 1 a line is the pattern QPainter draws with a one-pixel Qt::DotLine
// pen; at w >= 2 every dot is a w x w square where the ratio-1 dot's pixel
// lands, the first where the ratio-1 first dot is. Painted with fillRect, so
// the painter's clip holds.
void drawDottedLine(QPainter &painter, const QColor &color, const QLine &line, int w);
void drawDottedPolygon(QPainter &painter, const QColor &color, const QPoint *corners, int count, int w);
