#include "referencechart.h"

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

// A logical coordinate on the device: rounded from its place at the ratio.
int device(int c, qreal ratio)
{
    return static_cast<int>(std::floor(c * ratio + 0.5));
}

QPoint device(const QPoint &p, qreal ratio)
{
    return QPoint(device(p.x(), ratio), device(p.y(), ratio));
}

int lineWidth(qreal ratio)
{
    return std::max(1, static_cast<int>(std::floor(ratio + 1e-9)));
}

// The pixels of a line w device pixels wide, literally: the one-pixel line that
// QPainter steps (aliased, square caps) in an image grown by w - 1 pixels on
// every side, and around each of its pixels (x, y) the square from
// (x - w/2, y - w/2), w pixels on a side. Calls cover(x, y) for every pixel of
// every square inside the image (some more than once).
template <typename Cover>
void forEachCovered(const QSize &size, const QPolygon &polyline, int w, Cover cover)
{
    const int grow = w - 1;
    QImage mask(size.width() + 2 * grow, size.height() + 2 * grow, QImage::Format_RGB32);
    mask.fill(Qt::white);
    const QPolygon grown = polyline.translated(grow, grow);
    {
        QPainter painter(&mask);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPolyline(grown);
    }
    const QRect scanned = grown.boundingRect().adjusted(-2, -2, 2, 2) & mask.rect();
    for (int my = scanned.top(); my <= scanned.bottom(); ++my) {
        for (int mx = scanned.left(); mx <= scanned.right(); ++mx) {
            if (mask.pixel(mx, my) != qRgb(0, 0, 0))
                continue;
            for (int dy = 0; dy < w; ++dy) {
                for (int dx = 0; dx < w; ++dx) {
                    const int x = mx - grow - w / 2 + dx;
                    const int y = my - grow - w / 2 + dy;
                    if (x >= 0 && y >= 0 && x < size.width() && y < size.height())
                        cover(x, y);
                }
            }
        }
    }
}

void strokeLine(QImage &image, const QPolygon &polyline, const QColor &color, int w)
{
    forEachCovered(image.size(), polyline, w, [&](int x, int y) { image.setPixelColor(x, y, color); });
}

// A horizontal or vertical dotted line w pixels wide from p to q: the pixels of
// the solid line, counted along it from p's side, on where the count mod 3w is
// below w. For a polygon's side (`side`), the square at p is left out and the
// count goes on from `count`; returns the count after the line.
static int dotted(QImage &image, const QPoint &p, const QPoint &q, const QColor &color, int w, bool side, int count)
{
    const bool vertical = p.x() == q.x() && p.y() != q.y();
    const int from = vertical ? p.y() : p.x();
    const int to = vertical ? q.y() : q.x();
    const bool forward = to >= from;
    // Where the counted pixels start along the line.
    const int start = side ? (forward ? from - w / 2 + w : from - w / 2 - 1) : (forward ? from - w / 2 : from - w / 2 + w - 1);
    forEachCovered(image.size(), QPolygon(QVector<QPoint>{p, q}), w, [&](int x, int y) {
        const int along = vertical ? y : x;
        const int distance = forward ? along - start : start - along;
        // Left out: the square at a side's first corner.
        if (distance >= 0 && (count + distance) % (3 * w) < w)
            image.setPixelColor(x, y, color);
    });
    return count + (side ? std::abs(to - from) : 0);
}

void dottedLine(QImage &image, const QPoint &p, const QPoint &q, const QColor &color, int w)
{
    dotted(image, p, q, color, w, false, 0);
}

void dottedPolygon(QImage &image, const QPolygon &corners, const QColor &color, int w)
{
    int count = 0;
    for (int k = 0; k < corners.size(); ++k)
        count = dotted(image, corners[k], corners[(k + 1) % corners.size()], color, w, true, count);
}

void drawSeries(QImage &image, const QVector<ChartPoint *> &points, const View &view, const QRect &plot,
               const QColor &color, qreal ratio)
{
    if (points.isEmpty())
        return;
    const int w = lineWidth(ratio);
    QPolygon polyline;
    for (int i = view.firstIndex; i <= view.lastIndex; ++i) {
        const double v = points[i]->value;
        if (!std::isfinite(v)) {
            if (!polyline.isEmpty())
                strokeLine(image, polyline, color, w);
            polyline.clear();
            continue;
        }
        const int k = i - view.firstIndex;
        polyline << device(QPoint(static_cast<int>(k * view.scale.xStep + plot.left()),
                                  static_cast<int>(view.scale.zeroLineY - view.scale.yScale * v)),
                           ratio);
    }
    if (!polyline.isEmpty())
        strokeLine(image, polyline, color, w);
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

namespace {

const int Centred = Qt::AlignHCenter | Qt::AlignVCenter;

// The label of a y tick: the value, or its thousandth or millionth with k or M,
// downward ones negated after the division.
QString yLabel(int l, double yTickStep, int precision, bool downward)
{
    double v = l * yTickStep;
    QString suffix;
    if (v >= 1000000) {
        v = v / 1000000;
        suffix = QStringLiteral("M");
    } else if (v >= 1000) {
        v = v / 1000;
        suffix = QStringLiteral("k");
    }
    return QString::number(downward ? -v : v, 'f', precision) + suffix;
}

} // namespace

void drawAxisLines(QImage &image, const QSize &size, const Settings &settings, const View &view, qreal ratio)
{
    const QRect plot = settings.plotRect(size);
    const int L = plot.left();
    const int R = plot.right();
    const int T = plot.top();
    const int B = plot.bottom();
    const int W = plot.width();
    const int H = plot.height();
    const ChartScale &s = view.scale;
    const int w = lineWidth(ratio);
    // A line from logical (x1, y1) to (x2, y2), solid or dotted, on the device.
    bool dottedPen = false;
    const auto drawLine = [&](int x1, int y1, int x2, int y2) {
        const QPoint p = device(QPoint(x1, y1), ratio);
        const QPoint q = device(QPoint(x2, y2), ratio);
        if (dottedPen)
            dottedLine(image, p, q, Qt::black, w);
        else
            strokeLine(image, QPolygon(QVector<QPoint>{p, q}), Qt::black, w);
    };

    // X-axis line.
    drawLine(L - 1, B + 1, R + 1, B + 1);

    // X ticks, then the vertical grid dotted.
    for (int d = 0; d < s.xTickCount; ++d) {
        const int x = static_cast<int>(d * s.xTickSpacing + L + 0.5);
        drawLine(x, B, x, B + 5);
    }
    dottedPen = true;
    for (int d = 0; d < s.xTickCount; ++d) {
        const int x = static_cast<int>(d * s.xTickSpacing + L + 0.5);
        drawLine(x, T, x, B);
    }
    dottedPen = false;

    // Y-axis line.
    drawLine(settings.leftMargin - 1, settings.topMargin - 1, settings.leftMargin - 1, B + 1);

    // Without a plot area the chart draws the two axis lines only.
    if (W <= 0 || H <= 0)
        return;

    // Upward ticks and grid, then the downward ones.
    for (int l = 0; l <= s.yTickCountUp; ++l) {
        const int y = static_cast<int>(s.zeroLineY - l * s.yTickSpacing);
        drawLine(L, y, L - 5, y);
    }
    dottedPen = true;
    for (int l = 0; l <= s.yTickCountUp; ++l) {
        const int y = static_cast<int>(s.zeroLineY - l * s.yTickSpacing);
        drawLine(L, y, L + W, y);
    }
    dottedPen = false;
    for (int l = 0; l <= s.yTickCountDown; ++l) {
        const int y = static_cast<int>(l * s.yTickSpacing + s.zeroLineY);
        drawLine(L, y, L - 5, y);
    }
    dottedPen = true;
    for (int l = 0; l <= s.yTickCountDown; ++l) {
        const int y = static_cast<int>(l * s.yTickSpacing + s.zeroLineY);
        drawLine(L, y, L + W, y);
    }
}

void drawAxisLabels(QPainter &painter, const QSize &size, const Settings &settings,
                    const QVector<ChartPoint *> &points, const View &view)
{
    const QRect plot = settings.plotRect(size);
    const int L = plot.left();
    const int T = plot.top();
    const int B = plot.bottom();
    const int W = plot.width();
    const int H = plot.height();
    const ChartScale &s = view.scale;
    const QFontMetrics fm(painter.font());
    const int h = fm.height();

    // X labels: the time of the tick's point.
    for (int d = 0; d < s.xTickCount; ++d) {
        const int x = static_cast<int>(d * s.xTickSpacing + L + 0.5);
        const QString text = points[s.pointsPerXTick * d + view.firstIndex]->time.toString(QStringLiteral("hh:mm:ss"));
        const int w = fm.horizontalAdvance(text);
        painter.drawText(QRect(x - w / 2, B + 7, w, h), Centred, text);
    }
    if (W <= 0 || H <= 0)
        return;

    for (int l = 0; l <= s.yTickCountUp; ++l) {
        const int y = static_cast<int>(s.zeroLineY - l * s.yTickSpacing);
        const QString text = yLabel(l, s.yTickStep, settings.labelPrecision, false);
        const int w = fm.horizontalAdvance(text);
        painter.drawText(QRect(L - 5 - w - 2, y - h / 2, w, h), Centred, text);
    }
    for (int l = 0; l <= s.yTickCountDown; ++l) {
        const int y = static_cast<int>(l * s.yTickSpacing + s.zeroLineY);
        const QString text = yLabel(l, s.yTickStep, settings.labelPrecision, true);
        const int w = fm.horizontalAdvance(text);
        painter.drawText(QRect(L - 5 - w - 2, y - h / 2, w, h), Centred, text);
    }

    // Y-axis title, reading bottom to top.
    const int wT = fm.horizontalAdvance(settings.yAxisTitle);
    const int wP = fm.horizontalAdvance(QStringLiteral("000.0k "));
    painter.save();
    painter.translate((settings.leftMargin - wP) / 2 - h / 2, wT / 2 + H / 2 + T);
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, wT, h), Centred, settings.yAxisTitle);
    painter.restore();

    // X-axis title, centred under the plot area.
    const int wX = fm.horizontalAdvance(settings.xAxisTitle);
    painter.drawText(QRect(L + W / 2 - wX / 2, B + h + (settings.bottomMargin - h) / 2, wX, h), Centred,
                     settings.xAxisTitle);
}

QPixmap render(const QSize &size, qreal ratio, const Settings &settings, const QVector<ChartPoint *> &points,
               const View &view)
{
    const QRect plot = settings.plotRect(size);
    // Lines on the device pixels, without a transform; text at the ratio's
    // scale; the series over both.
    QImage image(size * ratio, QImage::Format_RGB32);
    image.fill(settings.background);
    drawAxisLines(image, size, settings, view, ratio);
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        drawAxisLabels(painter, size, settings, points, view);
    }
    image.setDevicePixelRatio(1);
    drawSeries(image, points, view, plot, settings.seriesColor, ratio);
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(image);
}

} // namespace ReferenceChart
