#pragma once

#include "chartscale.h"

#include <QColor>
#include <QLine>
#include <QPen>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cmath>

// Where the chart's lines land in device pixels at a device pixel ratio. A line
// one logical pixel wide is lineWidth() = max(1, floor(ratio)) device pixels
// wide, as browsers draw 1 px borders at 150 %: every line of the chart gets the
// same width, never 1 here and 2 there. A logical coordinate c goes to the
// device coordinate round(c * ratio), the same for every line, so lines the same
// logical distance apart lie within one device pixel of each other. Drawn with
// QPainter without a transform and a pen lineWidth() wide at these coordinates,
// at ratios 1 and 2 the lines are those of a width-1 pen under the ratio's scale.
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
    QPen pen(const QColor &color, Qt::PenStyle style = Qt::SolidLine) const
    {
        QPen pen(color, lineWidth(), style);
        pen.setCosmetic(true);
        return pen;
    }
};
