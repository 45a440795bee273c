#pragma once

#include <QRect>
#include <QRegion>
#include <QString>
#include <QVector>

class QPainter;
struct ChartPoint;
struct ChartScale;
struct DeviceGrid;

// What the axes of a chart are drawn from, besides the scale.
struct AxesFrame
{
    QRect plotRect;
    int leftMargin = 0;
    int topMargin = 0;
    int bottomMargin = 0;
    QString xAxisTitle;
    QString yAxisTitle;
    int labelPrecision = 2;
};

// Everything the axes image depends on, resolved to pixels: equal layouts (over
// the same points) draw equal images.
struct AxesLayout
{
    AxesFrame frame;
    QVector<int> xColumns;     // pixel column of each x tick
    QVector<int> xLabelPoints; // the point whose time labels each x tick
    QVector<int> upRows;       // pixel rows of the y ticks from the zero line up
    QVector<int> downRows;     // and down
    double yTickStep = 0.0;

    bool operator==(const AxesLayout &other) const;
    bool operator!=(const AxesLayout &other) const { return !(*this == other); }
    // Equal but for the x ticks and their labels.
    bool sameButX(const AxesLayout &other) const;
};

// The layout of the axes of a view starting at firstIndex over pointCount points.
// A plot area without width or height gets the axis lines only.
AxesLayout axesLayout(const AxesFrame &frame, const ChartScale &scale, int firstIndex, int pointCount);

// The device pixels in which the axes of two layouts that are the same but
// for the x ticks can differ: around each x tick's grid line and tick that
// only one of them has, and the row of x labels when any label moved or
// changed. labelHeight is the labels' line height.
QRegion xAxisChange(const AxesLayout &before, const AxesLayout &now, const DeviceGrid &grid, int labelHeight,
                    int deviceWidth);

// Draws the axis lines, ticks and dotted grid in the pen's colour, with a
// painter on the device pixels (no transform), at the grid's device positions.
void drawAxisLines(QPainter &painter, const AxesLayout &layout, const DeviceGrid &grid);

// Draws the labels and titles with the painter's current pen and font, in
// logical coordinates; the x labels are times of `points`.
void drawAxisLabels(QPainter &painter, const AxesLayout &layout, const QVector<ChartPoint *> &points);
