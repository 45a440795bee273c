/*
 * Turns the value range and point count of a chart view into pixel scales and tick spacing, and
 * maps pixel offsets back to point indices. applyRange fills a ChartScale, and its xStep then
 * feeds the lookups, which rest on firstAtOrRight and so agree with the rounding in screenX. No
 * state is kept between calls.
 */
#include "chartscale.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChartMath {

int chooseXTickInterval(double step, double minPixels)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return 0;
    for (int n : {1, 2, 3, 5, 10, 20, 30, 40}) {
        if (n * step >= minPixels)
            return n;
    }
    // Smallest multiple of 50, computed directly and then settled exactly on the
    // same comparison that stepping through 50, 100, ... would make.
    const double estimate = std::ceil(minPixels / (50.0 * step));
    // Keeps n, and the steps of 50 below, within int.
    if (estimate > std::numeric_limits<int>::max() / 50 - 2)
        return 0;
    int n = std::max(1, static_cast<int>(estimate)) * 50;
    // Rounding in the division can put the estimate a multiple off. With step 0.7 and 80 pixels it
    // is 3, so n is 150: 105 pixels fit, 100 points give only 70.
    while (n > 50 && (n - 50) * step >= minPixels)
        n -= 50;
    while (n * step < minPixels)
        n += 50;
    return n;
}

double chooseYTickStep(double scale, double minPixels)
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        return 0.0;
    for (double s : {0.00001, 0.0001, 0.001, 0.01, 0.1, 0.2, 0.3, 0.5, 0.8, 1.0, 2.0, 3.0, 5.0, 10.0, 20.0,
                     30.0, 40.0}) {
        if (s * scale >= minPixels)
            return s;
    }
    const double estimate = std::ceil(minPixels / (50.0 * scale));
    // Up to this bound s stays small enough for adding 50 to change a double, so the loops
    // advance.
    if (!std::isfinite(estimate) || estimate > 1e15)
        return 0.0;
    double s = std::max(1.0, estimate) * 50.0;
    while (s > 50.0 && (s - 50.0) * scale >= minPixels)
        s -= 50.0;
    while (s * scale < minPixels)
        s += 50.0;
    return s;
}

void applyRange(ChartScale &scale, const QRect &plot, double lowest, double highest, int pointCount,
                bool hasData)
{
    const int width = plot.width();
    const int height = plot.height();

    // A tenth of headroom on each side: 50 becomes 55, and -1 becomes -1.1.
    scale.yMax = highest + std::fabs(highest) / 10;
    scale.yMin = lowest - std::fabs(lowest) / 10;
    // A range beyond the doubles' reach would make the scale meaningless.
    const double largest = std::numeric_limits<double>::max();
    scale.yMax = std::min(scale.yMax, largest);
    scale.yMin = std::max(scale.yMin, -largest);
    scale.yScale = height / (scale.yMax - scale.yMin);
    scale.xStep = 0.0;
    // A double, so that the division below keeps its fraction; an empty view leaves xStep at 0.
    const double d = pointCount - 1;
    if (d >= 0)
        scale.xStep = width / (d + 1);
    scale.zeroLineY = truncToInt(plot.top() + scale.yScale * scale.yMax);

    // Cleared before the early return, so that no counts from an earlier range remain.
    scale.xTickCount = 0;
    scale.yTickCountUp = 0;
    scale.yTickCountDown = 0;
    if (!hasData || width <= 0 || height <= 0)
        return;

    const int perTick = chooseXTickInterval(scale.xStep, MinXTickPixels);
    const double yStep = chooseYTickStep(scale.yScale, MinYTickPixels);
    if (perTick > 0) {
        scale.pointsPerXTick = perTick;
        scale.xTickSpacing = perTick * scale.xStep;
        scale.xTickCount = truncToInt(width / scale.xTickSpacing);
    }
    if (yStep > 0.0) {
        scale.yTickStep = yStep;
        scale.yTickSpacing = scale.yScale * yStep;
        // Whole ticks between zero and the top: yMax 55 at 12 pixels per unit with step 3 gives
        // 660 / 36, so 18.
        scale.yTickCountUp = truncToInt(scale.yMax * scale.yScale / scale.yTickSpacing);
        scale.yTickCountDown = truncToInt(scale.yScale * std::fabs(scale.yMin) / scale.yTickSpacing);
    }
}

int firstAtOrRight(int x, int count, double xStep)
{
    // screenX is non-decreasing in k for a non-negative step.
    if (xStep <= 0.0)
        return (count > 0 && screenX(0, xStep) >= x) ? 0 : count;
    int lo = 0;
    int hi = count;
    // Start near the inverse of the formula, then settle by bisection.
    const double guess = (x - 0.5) / xStep;
    if (guess > 0 && guess < count) {
        const int g = static_cast<int>(guess);
        lo = std::max(0, g - 2);
        hi = std::min(count, g + 3);
        // If the narrow window misses the answer, that side opens to the full range again.
        if (lo > 0 && screenX(lo - 1, xStep) >= x)
            lo = 0;
        if (hi < count && screenX(hi, xStep) < x)
            hi = count;
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (screenX(mid, xStep) >= x)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

int indexAt(int x, int count, double xStep)
{
    const int k = firstAtOrRight(x, count, xStep);
    if (k == count)
        return count - 1;
    const int atK = screenX(k, xStep);
    if (atK == x)
        return k;
    const int j = std::max(k - 1, 0);
    // The strict comparison gives a tie to the left point.
    return std::abs(atK - x) < std::abs(screenX(j, xStep) - x) ? k : j;
}

// Step 10 and a drag from 12 to 37 give (2, 3), the points at 20 and 30. A point exactly at endX
// is left out, and a start beyond the last point selects from index 0.
QPair<int, int> zoomRange(int startX, int endX, int count, double xStep)
{
    int a = firstAtOrRight(startX, count, xStep);
    if (a == count)
        a = 0;
    int b = firstAtOrRight(endX, count, xStep);
    if (b == count)
        b = count - 1;
    else
        b = std::min(std::max(b - 1, 1), count - 1);
    return qMakePair(a, b);
}

QString tickLabel(double v, int precision, bool downward)
{
    QString suffix;
    // The suffix is chosen before the sign is applied, so 1500 downward at precision 1 reads
    // -1.5k.
    if (v >= 1000000) {
        v /= 1000000;
        suffix = QStringLiteral("M");
    } else if (v >= 1000) {
        v /= 1000;
        suffix = QStringLiteral("k");
    }
    return QString::number(downward ? -v : v, 'f', precision) + suffix;
}

} // namespace ChartMath
