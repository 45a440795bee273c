#pragma once

#include <chartscale.h>

#include <QColor>
#include <QImage>
#include <QPolygon>
#include <QPair>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;
struct ChartPoint;

// The chart's rescale, axes, series, indexAt and zoom selection written out step
// by step as described: O(n) scans over the points, tick searches that step through
// the multiples of 50, a stored screenX list and one polyline through every point,
// every line drawn by the line rule on the device pixels: the one-pixel line
// QPainter steps, each of its pixels made a w x w square, dotted lines counted
// pixel by pixel.
// Only non-finite values are treated as the chart treats them (left out of the
// range, the polyline broken at them). The fast chart is compared with it.
namespace ReferenceChart {

struct Settings
{
    int leftMargin = 70;
    int rightMargin = 20;
    int topMargin = 40;
    int bottomMargin = 50;
    QString xAxisTitle = QStringLiteral("Time");
    QString yAxisTitle = QStringLiteral("Value(M)");
    int labelPrecision = 2;
    QColor background = Qt::white;
    QColor seriesColor = QColor(250, 150, 0);

    QRect plotRect(const QSize &size) const;
};

struct View
{
    int firstIndex = 0;
    int lastIndex = -1;
    ChartScale scale;
    QVector<int> screenX;
};

// The tick searches, stepping through the multiples of 50.
int chooseXTickInterval(double step, double minPixels);
double chooseYTickStep(double scale, double minPixels);

// The view of points after a rescale; zoomed keeps firstIndex ... lastIndex.
View rescale(const QVector<ChartPoint *> &points, const QRect &plot, bool zoomed, int firstIndex,
             int lastIndex);

// On the device pixels: each logical vertex at round(c * ratio), the line
// max(1, floor(ratio)) device pixels wide.
void drawSeries(QImage &image, const QVector<ChartPoint *> &points, const View &view, const QRect &plot,
                const QColor &color, qreal ratio);

int indexAt(const QVector<int> &screenX, int x);

// (a, b) of a drag from startX to endX; the view zooms when b - a > 0.
QPair<int, int> zoomRange(const QVector<int> &screenX, int startX, int endX);

// The axis lines, ticks and dotted grid, step by step, on the device pixels as
// drawSeries draws; the grid's dots w = max(1, floor(ratio)) on and 2w off.
void drawAxisLines(QImage &image, const QSize &size, const Settings &settings, const View &view, qreal ratio);

// A line one logical pixel wide, w device pixels wide, on the device pixels:
// a polyline, or a horizontal or vertical dotted line or closed polygon.
int lineWidth(qreal ratio);
// A logical coordinate on the device: round(c * ratio).
int device(int c, qreal ratio);
QPoint device(const QPoint &p, qreal ratio);
void strokeLine(QImage &image, const QPolygon &polyline, const QColor &color, int w);
void dottedLine(QImage &image, const QPoint &p, const QPoint &q, const QColor &color, int w);
void dottedPolygon(QImage &image, const QPolygon &corners, const QColor &color, int w);

// The labels and titles, in logical coordinates.
void drawAxisLabels(QPainter &painter, const QSize &size, const Settings &settings,
                    const QVector<ChartPoint *> &points, const View &view);

// The whole widget image of a widget of this logical size at this device pixel
// ratio: background, axis lines, labels, series.
QPixmap render(const QSize &size, qreal ratio, const Settings &settings, const QVector<ChartPoint *> &points,
               const View &view);

} // namespace ReferenceChart
