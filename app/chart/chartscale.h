#pragma once

#include <QPair>
#include <QRect>
#include <QString>

#include <limits>

// Value range, scaling and tick layout of one chart view.
struct ChartScale
{
    double yMin = 0.0;         // value range of the plot area
    double yMax = 0.0;
    double xStep = 0.0;        // horizontal pixels per point
    double yScale = 0.0;       // vertical pixels per value unit
    double xTickSpacing = 0.0; // pixels between x ticks
    double yTickSpacing = 0.0; // pixels between y ticks
    int xTickCount = 0;
    int yTickCountUp = 0;      // y ticks above the zero line, the zero tick not counted
    int yTickCountDown = 0;    // y ticks below the zero line, the zero tick not counted
    int pointsPerXTick = 0;
    double yTickStep = 0.0;    // value units from one y tick to the next
    int zeroLineY = 0;         // pixel row of the value 0
};

// Pure scale and tick maths of the chart; no widget involved.
namespace ChartMath {

constexpr double MinXTickPixels = 80.0;
constexpr double MinYTickPixels = 30.0;

// Integer part of v, saturated to the int range (NaN gives 0).
inline int truncToInt(double v)
{
    if (!(v > -2147483648.0)) // also NaN
        return v != v ? 0 : std::numeric_limits<int>::min();
    if (!(v < 2147483647.0))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// First of 1, 2, 3, 5, 10, 20, 30, 40 points, else the smallest multiple of 50,
// whose ticks lie at least minPixels apart. 0 when step is not positive.
int chooseXTickInterval(double step, double minPixels);

// First of the 17 preset steps, else the smallest multiple of 50 value units,
// whose ticks lie at least minPixels apart. 0 when scale is not positive.
double chooseYTickStep(double scale, double minPixels);

// Turns the value range of a view (lowest ≤ 0 ≤ highest over its finite values)
// into the scale, the zero line and, when the chart has data, the tick layout.
// pointCount is the number of points in the view. Without data the tick counts
// are 0 and the other tick fields keep their values. A plot area without width
// or height gets no ticks.
void applyRange(ChartScale &scale, const QRect &plot, double lowest, double highest, int pointCount,
                bool hasData);

// Pixel offset of view point k from the plot's left edge (rounded half up).
inline int screenX(int k, double xStep)
{
    return truncToInt(k * xStep + 0.5);
}

// View index of the point nearest to plot offset x among count points, the left one
// on a tie; -1 when count is 0.
int indexAt(int x, int count, double xStep);

// First view index whose screenX is at least x, or count when there is none.
int firstAtOrRight(int x, int count, double xStep);

// The view range (a, b) that a drag from plot offset startX to endX selects.
QPair<int, int> zoomRange(int startX, int endX, int count, double xStep);

// Text of a y-axis label for tick value v; downward labels show the value negated.
QString tickLabel(double v, int precision, bool downward);

} // namespace ChartMath
