#pragma once

#include "chartscale.h"

#include <QLine>
#include <QPolygon>
#include <QVector>

class MinMaxPyramid;

// Where the points of a view land on the screen: view index k = index - viewFirst
// goes to x = trunc(k * xStep + left), a value v to y = trunc(zeroLineY - yScale * v).
struct PolylineMapping
{
    int viewFirst = 0;
    double xStep = 0.0;
    int left = 0;
    int zeroLineY = 0;
    double yScale = 0.0;

    int x(int index) const { return ChartMath::truncToInt((index - viewFirst) * xStep + left); }
    int y(double value) const { return ChartMath::truncToInt(zeroLineY - yScale * value); }
};

// What draws the points first ... last: polylines, broken at non-finite values,
// and vertical lines, one per dense pixel column. Drawn without antialiasing
// with a 1-pixel square-capped pen they cover the same pixels as the polyline
// through every point, in O(columns * log n) instead of O(n). The mapping needs
// xStep > 0 and yScale >= 0.
struct DecimatedSeries
{
    QVector<QPolygon> polylines;
    QVector<QLine> columns;
};

DecimatedSeries decimatedSeries(const MinMaxPyramid &values, int first, int last, const PolylineMapping &mapping);
