/*
 * Owns the points of one series and derives the view's value range from them. append feeds the
 * point list and the pyramid in step, so one index means the same point in both, and clear empties
 * them together.
 */
#include "chartline.h"

#include "chartpoint.h"
#include "chartscale.h"

#include <algorithm>
#include <cmath>

ChartLine::ChartLine(DMMChart *owner) : chart(owner) {}

ChartLine::~ChartLine()
{
    clear();
}

void ChartLine::append(ChartPoint *point)
{
    pointList.append(point);
    const double v = point->value;
    pyramid.append(v);
    // Non-finite values are already in the list and pyramid, keeping indices aligned, but must not
    // reach the running extremes.
    if (!std::isfinite(v))
        return;
    if (v > seriesHighest)
        seriesHighest = v;
    if (v < seriesLowest)
        seriesLowest = v;
}

void ChartLine::clear()
{
    qDeleteAll(pointList);
    pointList = {};
    pyramid.clear();
    denseColumns.clear();
    seriesLowest = 0.0;
    seriesHighest = 0.0;
}

void ChartLine::updateRange(int first, int last)
{
    lowest = 0.0;
    highest = 0.0;
    if (first > last)
        return;
    // The running extremes start at 0 and only widen, so they need no clamping here.
    if (first <= 0 && last >= size() - 1) {
        lowest = seriesLowest;
        highest = seriesHighest;
        return;
    }
    const MinMaxPyramid::Extremes extremes = pyramid.range(first, last);
    if (!extremes.any)
        return;
    lowest = std::min(0.0, extremes.min);
    highest = std::max(0.0, extremes.max);
}

void ChartLine::updateScreenPositions(int first, int last)
{
    screenCount = first <= last ? last - first + 1 : 0;
}

int ChartLine::screenX(int k) const
{
    return ChartMath::screenX(k, step);
}

size_t ChartLine::indexBytes() const
{
    return size_t(pointList.capacity()) * sizeof(ChartPoint *) + pyramid.capacityBytes();
}
