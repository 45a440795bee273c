#include "referencechart.h"

#include <chartaxes.h>
#include <chartpoint.h>

#include <QPainter>

#include <cmath>

namespace ReferenceChart {

QRect Settings::plotRect(const QSize &size) const
{
    return QRect(leftMargin, topMargin, size.width() - rightMargin - leftMargin,
                 size.height() - bottomMargin - topMargin);
}

int chooseXTickInterval(double step, double minPixels)
{
    for (int n : {1, 2, 3, 5, 10, 20, 30, 40}) {
        if (n * step >= minPixels)
            return n;
    }
    int n = 50;
    while (n * step < minPixels)
        n += 50;
    return n;
}

double chooseYTickStep(double scale, double minPixels)
{
    for (double s : {0.00001, 0.0001, 0.001, 0.01, 0.1, 0.2, 0.3, 0.5, 0.8, 1.0, 2.0, 3.0, 5.0, 10.0, 20.0,
                     30.0, 40.0}) {
        if (s * scale >= minPixels)
            return s;
    }
    double s = 50.0;
    while (s * scale < minPixels)
        s += 50.0;
    return s;
}

View rescale(const QVector<ChartPoint *> &points, const QRect &plot, bool zoomed, int firstIndex,
             int lastIndex)
{
    View view;
    if (!zoomed) {
        firstIndex = 0;
        lastIndex = points.size() - 1;
    }
    view.firstIndex = firstIndex;
    view.lastIndex = lastIndex;

    // updateRange
    double minValue = 0;
    double maxValue = 0;
    for (int i = firstIndex; i <= lastIndex; ++i) {
        const double v = points[i]->value;
        if (!std::isfinite(v))
            continue;
        if (v > maxValue)
            maxValue = v;
        if (!(v > minValue))
            minValue = v;
    }

    ChartScale &s = view.scale;
    s.yMin = -1;
    s.yMax = 1;
    if (maxValue > s.yMax)
        s.yMax = maxValue;
    if (minValue < s.yMin)
        s.yMin = minValue;
    s.yMax = s.yMax + std::fabs(s.yMax) / 10;
    s.yMin = s.yMin - std::fabs(s.yMin) / 10;
    const int W = plot.width();
    const int H = plot.height();
    s.yScale = H / (s.yMax - s.yMin);
    s.xStep = 0;
    const double d = lastIndex - firstIndex;
    if (d >= 0)
        s.xStep = W / (d + 1);

    // updateScreenPositions
    for (int k = 0; firstIndex + k <= lastIndex; ++k)
        view.screenX.append(static_cast<int>(k * s.xStep + 0.5));

    s.zeroLineY = static_cast<int>(plot.top() + s.yScale * s.yMax);
    s.xTickCount = 0;
    s.yTickCountUp = 0;
    s.yTickCountDown = 0;
    if (points.isEmpty())
        return view;
    s.pointsPerXTick = chooseXTickInterval(s.xStep, 80);
    s.xTickSpacing = s.pointsPerXTick * s.xStep;
    s.xTickCount = static_cast<int>(W / s.xTickSpacing);
    s.yTickStep = chooseYTickStep(s.yScale, 30);
    s.yTickSpacing = s.yScale * s.yTickStep;
    s.yTickCountUp = static_cast<int>(s.yMax * s.yScale / s.yTickSpacing);
    s.yTickCountDown = static_cast<int>(s.yScale * std::fabs(s.yMin) / s.yTickSpacing);
    return view;
}

void drawSeries(QPainter &painter, const QVector<ChartPoint *> &points, const View &view, const QRect &plot,
                const QColor &color)
{
    if (points.isEmpty())
        return;
    painter.setPen(QPen(color, 1));
    QPolygon polyline;
    for (int i = view.firstIndex; i <= view.lastIndex; ++i) {
        const double v = points[i]->value;
        if (!std::isfinite(v)) {
            if (!polyline.isEmpty())
                painter.drawPolyline(polyline);
            polyline.clear();
            continue;
        }
        const int k = i - view.firstIndex;
        polyline << QPoint(static_cast<int>(k * view.scale.xStep + plot.left()),
                           static_cast<int>(view.scale.zeroLineY - view.scale.yScale * v));
    }
    if (!polyline.isEmpty())
        painter.drawPolyline(polyline);
}

int indexAt(const QVector<int> &screenX, int x)
{
    for (int k = 0; k < screenX.size(); ++k) {
        if (screenX[k] == x)
            return k;
        if (screenX[k] > x) {
            const int j = std::max(k - 1, 0);
            return std::abs(screenX[k] - x) < std::abs(screenX[j] - x) ? k : j;
        }
    }
    return screenX.size() - 1;
}

QPair<int, int> zoomRange(const QVector<int> &screenX, int startX, int endX)
{
    const int n = screenX.size();
    int a = -1;
    int b = -1;
    for (int k = 0; k < n && (a < 0 || b < 0); ++k) {
        if (a < 0 && screenX[k] >= startX)
            a = k;
        if (b < 0 && screenX[k] >= endX)
            b = std::max(k - 1, 1);
    }
    a = std::max(a, 0);
    if (b < 0 || b > n - 1)
        b = n - 1;
    return qMakePair(a, b);
}

QPixmap render(const QSize &size, const Settings &settings, const QVector<ChartPoint *> &points,
               const View &view)
{
    const QRect plot = settings.plotRect(size);
    QPixmap image(size);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width(), size.height(), settings.background);
    painter.save();
    const AxesFrame frame{plot,
                          settings.leftMargin,
                          settings.topMargin,
                          settings.bottomMargin,
                          settings.xAxisTitle,
                          settings.yAxisTitle,
                          settings.labelPrecision};
    drawAxes(painter, frame, view.scale, points, view.firstIndex);
    painter.restore();
    painter.save();
    drawSeries(painter, points, view, plot, settings.seriesColor);
    painter.restore();
    return image;
}

} // namespace ReferenceChart
