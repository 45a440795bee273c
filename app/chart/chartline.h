#pragma once

#include "minmaxpyramid.h"
#include "polylinedecimation.h"

#include <QColor>
#include <QObject>
#include <QVector>

class DMMChart;
struct ChartPoint;

// One series of a chart: its points, oldest first, and what the last rescale made
// of the view range. screenX is not stored: element k is trunc(k * xStep + 0.5) for
// k below screenXCount(), so a rescale costs O(1) instead of O(n).
class ChartLine : public QObject
{
    Q_OBJECT

public:
    explicit ChartLine(DMMChart *owner);
    ~ChartLine() override;

    // Takes ownership of the point.
    void append(ChartPoint *point);
    void clear();

    const QVector<ChartPoint *> &points() const { return pointList; }
    const MinMaxPyramid &values() const { return pyramid; }
    // What drawing the series found in its dense pixel columns; emptied by clear().
    ColumnCache *columnCache() const { return &denseColumns; }
    int size() const { return pointList.size(); }

    // Range of points first ... last with 0 always inside; non-finite values are
    // left out. O(1) for the whole series, O(log n) otherwise.
    void updateRange(int first, int last);
    void updateScreenPositions(int first, int last);

    int screenXCount() const { return screenCount; }
    int screenX(int k) const;

    QColor color() const { return lineColor; }
    void setColor(const QColor &color) { lineColor = color; }
    double minValue() const { return lowest; }
    double maxValue() const { return highest; }
    double xStep() const { return step; }
    double yScale() const { return scale; }
    void setXStep(double xStep) { step = xStep; }
    void setYScale(double yScale) { scale = yScale; }
    DMMChart *owner() const { return chart; }

    // Heap bytes held by the series itself, without the points.
    size_t indexBytes() const;

private:
    QVector<ChartPoint *> pointList;
    int screenCount = 0;
    QColor lineColor;
    double lowest = 0.0;
    double highest = 0.0;
    double step = 0.0;
    double scale = 0.0;
    DMMChart *chart = nullptr;

    MinMaxPyramid pyramid;
    mutable ColumnCache denseColumns;
    double seriesLowest = 0.0; // running extremes of the whole series, 0 inside
    double seriesHighest = 0.0;
};
