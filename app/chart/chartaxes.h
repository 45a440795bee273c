#pragma once

#include <QRect>
#include <QString>
#include <QVector>

class QPainter;
struct ChartPoint;
struct ChartScale;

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

// Draws the axis lines, ticks, dotted grid, labels and titles with the painter's
// current pen and font. The x labels are the times of `points` from firstIndex on.
// A plot area without width or height gets the axis lines only.
void drawAxes(QPainter &painter, const AxesFrame &frame, const ChartScale &scale,
              const QVector<ChartPoint *> &points, int firstIndex);
