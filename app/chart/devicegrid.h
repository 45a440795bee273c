#pragma once

#include "chartscale.h"

#include <QLine>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cmath>

// Where the chart's lines land in device pixels at a device pixel ratio. A line
// one logical pixel wide is lineWidth() = max(1, floor(ratio)) device pixels
// wide, as browsers draw 1 px borders at 150 %: every line of the chart gets the
// same width, never 1 here and 2 there. A logical coordinate c goes to the
// device coordinate round(c * ratio), the same for every line, so lines the same
// logical distance apart lie within one device pixel of each other. Which
// device pixels a line lineWidth() wide covers there is AliasedLinePainter's
// rule (each pixel of the one-pixel line made a square), which it paints for
// the series and devicelines.h for the axes, grid, selection and read-out.
struct DeviceGrid
{
    qreal ratio = 1.0;

    int lineWidth() const { return std::max(1, int(std::floor(ratio + 1e-9))); }
    int at(int logical) const
    {
        return ratio == 1.0 ? logical : ChartMath::truncToInt(std::floor(logical * ratio + 0.5));
    }
    QPoint at(const QPoint &p) const { return QPoint(at(p.x()), at(p.y())); }
    QLine at(const QLine &line) const { return QLine(at(line.p1()), at(line.p2())); }
};
