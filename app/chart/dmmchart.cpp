#include "dmmchart.h"

#include "aliasedlinepainter.h"
#include "chartaxes.h"
#include "chartline.h"
#include "chartpoint.h"
#include "imagefile.h"
#include "polylinedecimation.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {
constexpr int IndicatorTimeoutMs = 3000;
const Qt::Alignment Centred = Qt::AlignHCenter | Qt::AlignVCenter;

int clampTo(int value, int upper)
{
    return std::max(0, std::min(value, upper));
}

// A layer of the widget's logical size at the given device pixel ratio: its
// painters draw in logical coordinates and QPainter scales them to the device.
QPixmap layer(const QSize &size, qreal ratio)
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
} // namespace

DMMChart::DMMChart(QWidget *parent) : QFrame(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    auto *line = new ChartLine(this);
    line->setColor(QColor(250, 150, 0));
    lines.append(line);
    indicatorTimer = new QTimer;
    indicatorTimer->setSingleShot(true);
    connect(indicatorTimer, &QTimer::timeout, this, &DMMChart::slotTmrIndicatorTimeout);
}

DMMChart::~DMMChart()
{
    delete indicatorTimer;
    qDeleteAll(lines);
}

void DMMChart::setLeftMargin(int margin)
{
    leftMargin = margin;
    needRescale = true;
    update();
}

void DMMChart::setBottomMargin(int margin)
{
    bottomMargin = margin;
}

void DMMChart::setXAxisTitle(const QString &title)
{
    if (title == xAxisTitle)
        return;
    xAxisTitle = title;
    needRescale = true;
    update();
}

void DMMChart::setYAxisTitle(const QString &title)
{
    if (title == yAxisTitle)
        return;
    yAxisTitle = title;
    needRescale = true;
    update();
}

void DMMChart::setLabelPrecision(int precision)
{
    labelPrecision = precision;
}

void DMMChart::addPoint(ChartPoint *point, int series)
{
    if (!point)
        return;
    if (series < 0 || series >= lines.size()) {
        delete point; // owned from here on, and there is no series to hold it
        return;
    }
    lines[series]->append(point);
    if (!selecting && !zoomed) {
        needRescale = true;
        update();
    }
}

void DMMChart::clearPoints()
{
    {
        QMutexLocker locker(&paintMutex);
        for (ChartLine *line : qAsConst(lines))
            line->clear();
    }
    // The zoom named points that are gone; the view returns to the (empty) series.
    zoomed = false;
    ++pointsGeneration;
    needRescale = true;
    update();
}

bool DMMChart::hasData() const
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const ChartLine *line) { return line->size() > 0; });
}

const QVector<ChartPoint *> &DMMChart::points(int series) const
{
    return lines.at(series)->points();
}

bool DMMChart::saveImage(const QString &path)
{
    return writeImageFile(finalLayer.toImage(), path);
}

int DMMChart::indexAt(int x) const
{
    const ChartLine *line = lines.first();
    return ChartMath::indexAt(x, line->screenXCount(), line->xStep());
}

void DMMChart::slotTmrIndicatorTimeout()
{
    indicatorVisible = false;
    update();
}

QPoint DMMChart::plotOffset(const QPoint &position) const
{
    return QPoint(clampTo(position.x() - plotRect.left(), plotRect.width()),
                  clampTo(position.y() - plotRect.top(), plotRect.height()));
}

void DMMChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint offset = plotOffset(event->pos());
    if (selecting) {
        selectionEnd = offset;
        redrawSelection = true;
        update();
    } else {
        const int i = indexAt(offset.x());
        if (i != indicatorIndex && i != -1) {
            indicatorVisible = true;
            indicatorIndex = i;
            if (indicatorTimer->isActive())
                indicatorTimer->stop();
            indicatorTimer->start(IndicatorTimeoutMs);
            redrawIndicator = true;
            update();
        } else {
            indicatorVisible = false;
        }
    }
    QFrame::mouseMoveEvent(event);
}

void DMMChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hasData()) {
        indicatorIndex = -1;
        indicatorVisible = false;
        update();
        if (!selecting) {
            selecting = true;
            selectionStart = plotOffset(event->pos());
            // A click without a drag compares equal corners and so leaves the zoom.
            selectionEnd = selectionStart;
        }
    }
    QFrame::mousePressEvent(event);
}

void DMMChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (selecting) {
        if (selectionEnd.x() > selectionStart.x() && selectionEnd.y() > selectionStart.y()) {
            const ChartLine *line = lines.first();
            const QPair<int, int> range =
                ChartMath::zoomRange(selectionStart.x(), selectionEnd.x(), line->screenXCount(), line->xStep());
            if (range.second - range.first > 0) {
                zoomed = true;
                lastIndex = firstIndex + range.second;
                firstIndex = firstIndex + range.first;
            }
        } else {
            zoomed = false;
        }
        selecting = false;
        needRescale = true;
        update();
    }
    QFrame::mouseReleaseEvent(event);
}

void DMMChart::resizeEvent(QResizeEvent *event)
{
    plotRect = QRect(leftMargin, topMargin, width() - rightMargin - leftMargin, height() - bottomMargin - topMargin);
    backgroundLayer = layer(size(), devicePixelRatioF());
    backgroundValid = false;
    needRescale = true;
    QFrame::resizeEvent(event);
}

void DMMChart::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        // The layers are rendered at the device pixel ratio of the screen the
        // widget is on; after a move to another screen they are rendered anew.
        if (backgroundLayer.devicePixelRatio() != devicePixelRatioF())
            needRescale = true;
        composeLayers();
        // At the layers' own ratio the pixmap lands pixel for pixel on the device,
        // also where the widget's size times a fractional ratio was rounded.
        painter.drawPixmap(QPointF(0, 0), finalLayer);
    }
    QFrame::paintEvent(event);
}

// Recomposes the layers whose inputs changed. A layer that adds nothing to the one
// below it shares that layer's pixels instead of copying them.
void DMMChart::composeLayers()
{
    QMutexLocker locker(&paintMutex);
    bool changed = false;
    if (needRescale) {
        needRescale = false;
        rescale();
        const AxesFrame frame{plotRect, leftMargin, topMargin, bottomMargin, xAxisTitle, yAxisTitle, labelPrecision};
        const ChartLine *series0 = lines.first();
        AxesLayout layout = axesLayout(frame, scale, firstIndex, series0->size());
        const qreal ratio = devicePixelRatioF();
        const QSize deviceSize = size() * ratio;
        const bool sameDevice = backgroundLayer.size() == deviceSize && backgroundLayer.devicePixelRatio() == ratio;
        if (!backgroundValid || !sameDevice || layout != backgroundLayout || backgroundGeneration != pointsGeneration) {
            if (!sameDevice)
                backgroundLayer = layer(size(), ratio);
            QPainter painter(&backgroundLayer);
            painter.fillRect(0, 0, width(), height(), backgroundColor);
            painter.save();
            drawAxes(painter, layout, series0->points());
            painter.restore();
            backgroundLayout = std::move(layout);
            backgroundGeneration = pointsGeneration;
            backgroundValid = true;
            ++backgroundRenders;
        }
        changed = true;
    }
    if (redrawLines || changed) {
        redrawLines = false;
        if (hasData()) {
            // Painted as an image, which the series painter writes into directly;
            // the pixmap then takes the image's pixels over without a copy.
            QImage image = linesImageOnBackground();
            drawSeries(image);
            linesBackground = backgroundRenders;
            linesLayer = QPixmap::fromImage(std::move(image));
            changed = true;
        } else {
            linesLayer = backgroundLayer;
        }
    }
    if (redrawSelection || changed) {
        redrawSelection = false;
        selectionLayer = linesLayer;
        if (selecting) {
            QPainter painter(&selectionLayer);
            drawSelection(&painter);
        }
        changed = true;
    }
    if (redrawIndicator || changed) {
        if (!indicatorTimer->isActive())
            redrawIndicator = false;
        finalLayer = selectionLayer;
        if (hasData() && indicatorVisible) {
            QPainter painter(&finalLayer);
            painter.save();
            drawIndicator(&painter);
            painter.restore();
        }
    }
}

// The background with the series about to be painted over it. The image that
// the last series was painted into is reused where nothing else holds it, so
// that no new image is allocated; where the background under it is still the
// current one, only the pixels that series may have painted are copied back
// from the background, instead of the whole image.
QImage DMMChart::linesImageOnBackground()
{
    const QImage background = backgroundLayer.toImage();
    const bool reusable = !linesLayer.isNull() && linesLayer.cacheKey() != backgroundLayer.cacheKey()
                          && linesLayer.size() == backgroundLayer.size()
                          && linesLayer.devicePixelRatio() == backgroundLayer.devicePixelRatio();
    if (!reusable)
        return background;
    finalLayer = QPixmap();
    selectionLayer = QPixmap();
    QImage image = linesLayer.toImage();
    linesLayer = QPixmap();
    if (!image.isDetached() || image.format() != background.format()
        || image.bytesPerLine() != background.bytesPerLine())
        return background;
    // Over a background rendered anew, the whole of it.
    if (linesBackground != backgroundRenders || seriesRows.size() != size_t(width())) {
        std::memcpy(image.bits(), background.constBits(), size_t(background.sizeInBytes()));
        return image;
    }
    // In strips of 16 device pixel columns, the rows that the strip's logical
    // columns (and one more on each side) may have been painted in; copied
    // back a row at a time, in runs of neighbouring strips.
    constexpr int Strip = 16;
    const qreal ratio = image.devicePixelRatio();
    const int deviceWidth = image.width();
    const int deviceHeight = image.height();
    const int strips = (deviceWidth + Strip - 1) / Strip;
    const int lastColumn = int(seriesRows.size()) - 1;
    std::vector<std::pair<int, int>> stripRows(size_t(strips) + 1, {0, 0});
    int rowTop = deviceHeight;
    int rowEnd = 0;
    for (int k = 0; k < strips; ++k) {
        const int left = k * Strip;
        const int first = std::max(0, int(std::floor((left - 1) / ratio)) - 1);
        const int last = std::min(lastColumn, int(std::floor((left + Strip) / ratio)) + 1);
        int top = INT_MAX;
        int end = INT_MIN;
        for (int x = first; x <= last; ++x) {
            top = std::min(top, seriesRows[size_t(x)].first);
            end = std::max(end, seriesRows[size_t(x)].second);
        }
        if (top >= end)
            continue;
        stripRows[size_t(k)] = {int(qBound(0.0, std::floor(top * ratio) - 1, qreal(deviceHeight))),
                                int(qBound(0.0, std::ceil(end * ratio) + 1, qreal(deviceHeight)))};
        rowTop = std::min(rowTop, stripRows[size_t(k)].first);
        rowEnd = std::max(rowEnd, stripRows[size_t(k)].second);
    }
    const qsizetype stride = image.bytesPerLine();
    uchar *target = image.bits();
    const uchar *source = background.constBits();
    const auto inside = [&stripRows](int k, int row) {
        return row >= stripRows[size_t(k)].first && row < stripRows[size_t(k)].second;
    };
    for (int row = rowTop; row < rowEnd; ++row) {
        for (int k = 0; k < strips; ++k) {
            if (!inside(k, row))
                continue;
            const int begin = k;
            while (inside(k, row))
                ++k;
            const qsizetype offset = row * stride + qsizetype(begin) * Strip * 4;
            std::memcpy(target + offset, source + offset, size_t(std::min(k * Strip, deviceWidth) - begin * Strip) * 4);
        }
    }
    return image;
}

void DMMChart::rescale()
{
    const ChartLine *series0 = lines.first();
    if (!zoomed) {
        firstIndex = 0;
        lastIndex = series0->size() - 1;
    }
    for (ChartLine *line : qAsConst(lines))
        line->updateRange(firstIndex, lastIndex);

    double lowest = -1.0;
    double highest = 1.0;
    for (const ChartLine *line : qAsConst(lines)) {
        if (line->maxValue() > highest)
            highest = line->maxValue();
        if (line->minValue() < lowest)
            lowest = line->minValue();
    }
    ChartMath::applyRange(scale, plotRect, lowest, highest, lastIndex - firstIndex + 1, hasData());

    for (ChartLine *line : qAsConst(lines)) {
        line->setXStep(scale.xStep);
        line->setYScale(scale.yScale);
        line->updateScreenPositions(firstIndex, lastIndex);
    }
}

// At device pixel ratio 1 the width-1 pen covers one pixel, and the series
// painter steps it as QPainter would. At any other ratio QPainter scales the
// pen with the vertices and strokes it as an outline, which the scaled painter
// reproduces.
void DMMChart::drawSeries(QImage &image)
{
    seriesRows.assign(size_t(std::max(0, width())), {INT_MAX, INT_MIN});
    if (plotRect.width() <= 0 || plotRect.height() <= 0)
        return;
    const PolylineMapping mapping{firstIndex, scale.xStep, plotRect.left(), scale.zeroLineY, scale.yScale};
    const bool onePixel = image.devicePixelRatio() == 1.0;
    for (const ChartLine *line : qAsConst(lines)) {
        if (line->size() == 0)
            continue;
        const DecimatedSeries series =
            decimatedSeries(line->values(), firstIndex, lastIndex, mapping, line->columnCache(),
                            onePixel ? SeriesPen::OnePixel : SeriesPen::Outline);
        for (const QLine &column : series.columns)
            markSeriesRows(column.p1(), column.p2());
        for (const QPolygon &polyline : series.polylines) {
            for (int i = 0; i < polyline.size(); ++i)
                markSeriesRows(polyline.at(i > 0 ? i - 1 : 0), polyline.at(i));
        }
        if (onePixel) {
            AliasedLinePainter painter(image, line->color());
            painter.drawLines(series.columns);
            for (const QPolygon &polyline : series.polylines)
                painter.drawPolyline(polyline);
        } else {
            ScaledLinePainter painter(image, line->color());
            for (const QPolygon &polyline : series.polylines)
                painter.drawPolyline(polyline);
        }
    }
}

// A segment's stroke, a width-1 pen with square caps, stays within a pixel of
// the segment's bounding box.
void DMMChart::markSeriesRows(const QPoint &a, const QPoint &b)
{
    const int first = std::max(0, std::min(a.x(), b.x()) - 1);
    const int last = std::min(int(seriesRows.size()) - 1, std::max(a.x(), b.x()) + 1);
    const int top = std::max(INT_MIN + 1, std::min(a.y(), b.y())) - 1;
    const int end = std::min(INT_MAX - 2, std::max(a.y(), b.y())) + 2;
    for (int x = first; x <= last; ++x) {
        std::pair<int, int> &rows = seriesRows[size_t(x)];
        rows.first = std::min(rows.first, top);
        rows.second = std::max(rows.second, end);
    }
}

void DMMChart::drawSelection(QPainter *painter)
{
    const int L = plotRect.left();
    const int T = plotRect.top();
    painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    const QPoint corners[] = {
        {L + selectionStart.x(), T + selectionStart.y()},
        {L + selectionEnd.x(), T + selectionStart.y()},
        {L + selectionEnd.x(), T + selectionEnd.y()},
        {L + selectionStart.x(), T + selectionEnd.y()},
    };
    painter->drawPolygon(corners, 4, Qt::OddEvenFill);
}

void DMMChart::drawIndicator(QPainter *painter)
{
    if (indicatorIndex == -1)
        return;
    const ChartLine *series0 = lines.first();
    if (indicatorIndex >= series0->screenXCount())
        indicatorIndex = series0->screenXCount() - 1;
    if (indicatorIndex < 0)
        return;

    painter->setPen(QPen(indicatorColor, 1));
    const QFontMetrics fm(painter->font());
    const int h = fm.height();
    const int x = plotRect.left() + series0->screenX(indicatorIndex);
    painter->drawLine(x, plotRect.top(), x, plotRect.bottom());

    int tx = x;
    int ty = plotRect.top();
    for (const ChartLine *line : qAsConst(lines)) {
        const int index = firstIndex + indicatorIndex;
        if (index >= line->size())
            continue;
        const ChartPoint *p = line->points().at(index);
        const QString text =
            QStringLiteral("%1: %2\r\n").arg(p->time.toString(QStringLiteral("hh:mm:ss")), p->display.toString());
        const int w = fm.horizontalAdvance(text);
        if (tx + 2 + w >= plotRect.right())
            tx = tx - w - 2;
        else
            tx = tx + 2;
        painter->drawText(QRect(tx, ty - h, w, h), Centred, text);
        ty = ty - h + 1;
    }
}
