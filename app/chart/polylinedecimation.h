#pragma once

#include "chartscale.h"
#include "devicegrid.h"

#include <QLine>
#include <QPolygon>
#include <QVector>

#include <vector>

class MinMaxPyramid;

// Where the points of a view land on the screen: view index k = index - viewFirst
// goes to the logical pixel column trunc(k * xStep + left), a value v to the
// logical row trunc(zeroLineY - yScale * v); x and y are those in device pixels.
// The device coordinate rises with the logical one, so the points of one logical
// column share one device column and their order of rows stays.
struct PolylineMapping
{
    int viewFirst = 0;
    double xStep = 0.0;
    int left = 0;
    int zeroLineY = 0;
    double yScale = 0.0;
    DeviceGrid grid;

    int column(int index) const { return ChartMath::truncToInt((index - viewFirst) * xStep + left); }
    int x(int index) const { return grid.at(column(index)); }
    int y(double value) const { return grid.at(ChartMath::truncToInt(zeroLineY - yScale * value)); }
};

// What draws the points first ... last: polylines, broken at non-finite values,
// and vertical lines, one per dense pixel column. Drawn as one-pixel lines
// without antialiasing they cover the same pixels as the polyline through every
// point, in O(columns * log n) instead of O(n); a wider line is that one-pixel
// line thickened pixel by pixel (AliasedLinePainter), so the same holds for it.
// The mapping needs xStep > 0 and yScale >= 0.
struct DecimatedSeries
{
    QVector<QPolygon> polylines;
    QVector<QLine> columns;
};

// What the dense pixel columns came to, kept between repaints. A column's
// vertices and vertical line follow from its first and last point, the values
// between and the row mapping alone, so a repaint after an append (which moves
// the column bounds of only some columns) reuses the rest. Clear it whenever
// the values change otherwise.
class ColumnCache
{
public:
    struct Column
    {
        int first = -1; // the column's points first ... last
        int last = -1;
        int entry = -1; // first point on another row than the first one, or -1
        int exit = -1;  // last point on another row than the last one
        int rowFirst = 0; // the rows of the first, entry, exit and last points
        int entryRow = 0;
        int exitRow = 0;
        int rowLast = 0;
        bool hasLine = false;
        QLine line;
    };

    void clear() { columns.clear(); }
    // The entry of logical pixel column x under this row mapping; all entries
    // are dropped when the mapping differs from the last one.
    Column &at(int x, const PolylineMapping &mapping);

private:
    std::vector<Column> columns;
    int zeroLineY = 0;
    double yScale = 0.0;
    qreal ratio = 1.0;
};

DecimatedSeries decimatedSeries(const MinMaxPyramid &values, int first, int last, const PolylineMapping &mapping,
                                ColumnCache *cache = nullptr);

// The device column ranges [first, second) outside which the series drawn from
// `now` paint the same pixels as those drawn from `before` with a pen
// penWidth pixels wide, within an image `width` columns wide: around every
// column whose vertices, vertical line or polyline ends changed, as far as the
// segments into and out of it reach.
QVector<QPair<int, int>> changedColumns(const std::vector<DecimatedSeries> &before,
                                        const std::vector<DecimatedSeries> &now, int penWidth, int width);
