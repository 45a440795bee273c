#include "dmmchart.h"

#include "aliasedlinepainter.h"
#include "chartaxes.h"
#include "chartline.h"
#include "chartpoint.h"
#include "devicegrid.h"
#include "devicelines.h"
#include "imagefile.h"
#include "polylinedecimation.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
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

// Paints on the layer's device pixels, without the ratio's scale: where the
// lines go by the line rule.
template <typename Paint>
void paintDevicePixels(QPixmap &pixmap, Paint paint)
{
    const qreal ratio = pixmap.devicePixelRatio();
    pixmap.setDevicePixelRatio(1);
    {
        QPainter painter(&pixmap);
        paint(painter);
    }
    pixmap.setDevicePixelRatio(ratio);
}
} // namespace

DMMChart::DMMChart(QWidget *parent) : QFrame(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    // The chart paints every device pixel it shows, so Qt need not clear them first.
    setAttribute(Qt::WA_OpaquePaintEvent);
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

void DMMChart::takeViewState(const DMMChart &other)
{
    zoomed = other.zoomed;
    firstIndex = other.firstIndex;
    lastIndex = other.lastIndex;
    selecting = other.selecting;
    selectionStart = other.selectionStart;
    selectionEnd = other.selectionEnd;
    indicatorVisible = other.indicatorVisible;
    indicatorIndex = other.indicatorIndex;
    redrawSelection = true;
    redrawIndicator = true;
    needRescale = true;
    update();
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
            // The screen positions are those of the last rescale: after a zoom
            // not yet painted they are the older view's, which may reach past
            // the points; the new view ends at the last point.
            const int last = std::min(firstIndex + range.second, line->size() - 1);
            if (last - (firstIndex + range.first) > 0) {
                zoomed = true;
                lastIndex = last;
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

void DMMChart::paintEvent(QPaintEvent *)
{
    // The layers are rendered at the device pixel ratio of the screen the
    // widget is on; after a move to another screen they are rendered anew.
    if (backgroundLayer.devicePixelRatio() != devicePixelRatioF())
        needRescale = true;
    composeLayers();
    QPainter painter(this);
    // At a fractional ratio the widget's corners fall between device pixels;
    // Qt shows the pixels from the rounded top-left corner to the rounded
    // bottom-right one, which may be one more or one fewer than the layer has.
    const QTransform toDevice = painter.deviceTransform();
    const QPointF origin = toDevice.map(QPointF(0, 0));
    const QPointF end = toDevice.map(QPointF(width(), height()));
    const QPoint start(qRound(origin.x()), qRound(origin.y()));
    const QRect shown(0, 0, qRound(end.x()) - start.x(), qRound(end.y()) - start.y());
    // One to one from there: without the ratio's scale the layer's pixels are
    // copied to the device as they are, never resampled.
    const qreal ratio = finalLayer.devicePixelRatio();
    painter.scale(1 / ratio, 1 / ratio);
    painter.translate(QPointF(start) - origin);
    const QRect layerRect = finalLayer.rect();
    painter.drawPixmap(layerRect, finalLayer, layerRect);
    const QRegion uncovered = QRegion(shown).subtracted(layerRect);
    for (const QRect &rect : uncovered)
        painter.fillRect(rect, backgroundColor);
    drawFrameLines(painter, shown);
}

// The frame the style draws at ratio 1, drawn by the line rule along the edges
// of the shown device pixels: each of its lines lineWidth() device pixels wide,
// so that no edge falls outside them or leaves a seam at a fractional ratio.
void DMMChart::drawFrameLines(QPainter &painter, const QRect &shown)
{
    if (frameWidth() <= 0)
        return;
    const QImage &probe = styleFrame();
    const DeviceGrid grid{devicePixelRatioF()};
    const int w = grid.lineWidth();
    const auto edge = [&painter](const QRgb colour, const QRect &rect) {
        if (qAlpha(colour) != 0)
            painter.fillRect(rect, QColor::fromRgba(colour));
    };
    const int size = probe.width();
    const int middle = size / 2;
    for (int k = std::min(frameWidth(), middle) - 1; k >= 0; --k) {
        const int d = grid.at(k);
        edge(probe.pixel(middle, k), QRect(0, d, shown.width(), w));
        edge(probe.pixel(middle, size - 1 - k), QRect(0, shown.height() - d - w, shown.width(), w));
        edge(probe.pixel(k, middle), QRect(d, 0, w, shown.height()));
        edge(probe.pixel(size - 1 - k, middle), QRect(shown.width() - d - w, 0, w, shown.height()));
    }
}

// The style's frame drawn at ratio 1 around a small square, drawn again when
// the style, the palette or the frame's settings change.
const QImage &DMMChart::styleFrame()
{
    const FrameProbeKey key{style(), palette().cacheKey(), frameStyle(), lineWidth(), midLineWidth()};
    if (frameProbe.isNull() || !(key == frameProbeKey)) {
        constexpr int Probe = 16;
        frameProbe = QImage(Probe, Probe, QImage::Format_ARGB32_Premultiplied);
        frameProbe.fill(Qt::transparent);
        QStyleOptionFrame option;
        initStyleOption(&option);
        option.rect = frameProbe.rect();
        QPainter probePainter(&frameProbe);
        style()->drawControl(QStyle::CE_ShapedFrame, &option, &probePainter, this);
        frameProbeKey = key;
    }
    return frameProbe;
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
            // Where only the x ticks moved (as they do with most appends), only
            // the pixels around them and the row of x labels are drawn anew.
            const bool onlyX = backgroundValid && sameDevice && backgroundGeneration == pointsGeneration
                               && layout.sameButX(backgroundLayout);
            if (!sameDevice)
                backgroundLayer = layer(size(), ratio);
            // The labels are drawn in the font a painter on the layer starts with.
            backgroundChange = onlyX ? xAxisChange(backgroundLayout, layout, DeviceGrid{ratio},
                                                   QFontMetrics(QFont()).height(), backgroundLayer.width())
                                     : QRegion();
            renderBackground(layout, series0->points(), backgroundChange);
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
            linesLayer = QPixmap::fromImage(linesImage());
            changed = true;
        } else {
            linesLayer = backgroundLayer;
        }
    }
    if (redrawSelection || changed) {
        redrawSelection = false;
        selectionLayer = linesLayer;
        if (selecting)
            paintDevicePixels(selectionLayer, [this](QPainter &painter) { drawSelection(&painter); });
        changed = true;
    }
    if (redrawIndicator || changed) {
        if (!indicatorTimer->isActive())
            redrawIndicator = false;
        finalLayer = selectionLayer;
        if (hasData() && indicatorVisible)
            drawIndicator();
    }
}

// Renders the background layer, all of it or, where a region is given, the
// device pixels in it: fill, axis lines and labels as ever, clipped to it.
void DMMChart::renderBackground(const AxesLayout &layout, const QVector<ChartPoint *> &points, const QRegion &region)
{
    const qreal ratio = backgroundLayer.devicePixelRatio();
    paintDevicePixels(backgroundLayer, [&](QPainter &painter) {
        if (!region.isEmpty())
            painter.setClipRegion(region);
        painter.fillRect(backgroundLayer.rect(), backgroundColor);
        drawAxisLines(painter, layout, DeviceGrid{ratio});
    });
    QPainter painter(&backgroundLayer);
    if (!region.isEmpty()) {
        // The clip in device pixels: set without the ratio's scale, where it stays.
        painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        painter.setClipRegion(region);
        painter.setWorldTransform(QTransform());
    }
    drawAxisLabels(painter, layout, points);
}

// The lines layer's image: the background with the series over it. The image
// that the last series was painted into is reused where nothing else holds
// it, so that no new image is allocated. Where the background under it is
// still the current one, only what changed is painted again: the device
// columns whose part of the series changed, or else the pixels the last
// series may have painted, copied back from the background, and the whole
// series over them.
QImage DMMChart::linesImage()
{
    const QImage background = backgroundLayer.toImage();
    const DeviceGrid grid{backgroundLayer.devicePixelRatio()};
    std::vector<DecimatedSeries> series = decimatedLines(grid);
    std::vector<std::pair<int, int>> rows = rowsOfSeries(series, grid.lineWidth(), background.width());
    QImage image = reusableLinesImage(background);
    // Over the same background, or one drawn anew only in backgroundChange.
    const bool sameBackground = linesBackground == backgroundRenders;
    const bool partlyNewBackground = linesBackground + 1 == backgroundRenders && !backgroundChange.isEmpty();
    const bool known = !image.isNull() && (sameBackground || partlyNewBackground)
                       && seriesRows.size() == size_t(image.width()) && shownSeries.size() == series.size();
    QVector<QPair<int, int>> ranges;
    if (known)
        ranges = changedColumns(shownSeries, series, grid.lineWidth(), image.width());
    int changedWidth = 0;
    for (const QPair<int, int> &range : qAsConst(ranges))
        changedWidth += range.second - range.first;
    image.setDevicePixelRatio(1);
    if (known && changedWidth * 2 < image.width()) {
        // Outside the changed columns (and the background drawn anew) the
        // image already shows the new series, and painting a series over
        // itself changes no pixel: the background goes back where the last
        // series painted in the changed columns and where it was drawn anew,
        // and the series is painted over those columns again.
        QRegion restored;
        for (const QPair<int, int> &range : qAsConst(ranges)) {
            int top = image.height();
            int end = 0;
            for (int x = range.first; x < range.second; ++x) {
                top = std::min(top, seriesRows[size_t(x)].first);
                end = std::max(end, seriesRows[size_t(x)].second);
            }
            if (top < end)
                restored += QRect(range.first, top, range.second - range.first, end - top);
        }
        if (partlyNewBackground) {
            restored += backgroundChange;
            ranges = paintedColumns(ranges, backgroundChange, rows);
        }
        copyPixels(image, background, restored & image.rect());
        constexpr int PaintedOneByOne = 4;
        if (ranges.size() <= PaintedOneByOne) {
            for (const QPair<int, int> &range : qAsConst(ranges))
                drawSeries(image, series, grid, range.first, range.second);
        } else {
            drawSeries(image, series, grid, ranges.first().first, ranges.last().second);
        }
    } else {
        if (image.isNull())
            image = background;
        else
            restoreSeriesPixels(image, background);
        image.setDevicePixelRatio(1);
        drawSeries(image, series, grid, 0, image.width());
    }
    image.setDevicePixelRatio(grid.ratio);
    seriesRows = std::move(rows);
    shownSeries = std::move(series);
    linesBackground = backgroundRenders;
    return image;
}

// The column ranges to paint the series over: the changed ones, and those of
// the background's new pixels where the last or the new series (newRows) may
// paint.
QVector<QPair<int, int>> DMMChart::paintedColumns(QVector<QPair<int, int>> ranges, const QRegion &redrawn,
                                                  const std::vector<std::pair<int, int>> &newRows) const
{
    const auto mayPaint = [&](const QRect &rect) {
        for (int x = std::max(0, rect.left()); x <= std::min(rect.right(), int(newRows.size()) - 1); ++x) {
            for (const auto &rows : {seriesRows[size_t(x)], newRows[size_t(x)]}) {
                if (rows.first <= rect.bottom() && rows.second > rect.top())
                    return true;
            }
        }
        return false;
    };
    for (const QRect &rect : redrawn) {
        if (mayPaint(rect))
            ranges.append({rect.left(), rect.right() + 1});
    }
    std::sort(ranges.begin(), ranges.end());
    QVector<QPair<int, int>> merged;
    for (const QPair<int, int> &range : qAsConst(ranges)) {
        if (!merged.isEmpty() && range.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, range.second);
        else
            merged.append(range);
    }
    return merged;
}

// Copies the pixels of a rectangle, or of a region, from one image to another
// of the same layout.
void DMMChart::copyRect(QImage &image, const QImage &from, const QRect &rect)
{
    const qsizetype stride = image.bytesPerLine();
    uchar *target = image.bits();
    const uchar *source = from.constBits();
    for (int row = rect.top(); row <= rect.bottom(); ++row) {
        const qsizetype offset = row * stride + qsizetype(rect.left()) * 4;
        std::memcpy(target + offset, source + offset, size_t(rect.width()) * 4);
    }
}

void DMMChart::copyPixels(QImage &image, const QImage &from, const QRegion &region)
{
    for (const QRect &rect : region)
        copyRect(image, from, rect);
}

// The image that the last series was painted into, where nothing else holds
// it and it has the background's layout, or a null image.
QImage DMMChart::reusableLinesImage(const QImage &background)
{
    const bool reusable = !linesLayer.isNull() && linesLayer.cacheKey() != backgroundLayer.cacheKey()
                          && linesLayer.size() == backgroundLayer.size()
                          && linesLayer.devicePixelRatio() == backgroundLayer.devicePixelRatio();
    if (!reusable)
        return QImage();
    finalLayer = QPixmap();
    selectionLayer = QPixmap();
    QImage image = linesLayer.toImage();
    linesLayer = QPixmap();
    if (!image.isDetached() || image.format() != background.format()
        || image.bytesPerLine() != background.bytesPerLine())
        return QImage();
    return image;
}

// Copies back from the background the pixels that the last series may have
// painted: over a background rendered anew, the whole of it.
void DMMChart::restoreSeriesPixels(QImage &image, const QImage &background) const
{
    if (linesBackground != backgroundRenders || seriesRows.size() != size_t(image.width())) {
        std::memcpy(image.bits(), background.constBits(), size_t(background.sizeInBytes()));
        return;
    }
    // In strips of 16 device pixel columns, the rows that the strip's columns
    // may have been painted in, copied row by row.
    constexpr int Strip = 16;
    for (int left = 0; left < image.width(); left += Strip) {
        const int right = std::min(image.width(), left + Strip);
        int top = INT_MAX;
        int end = INT_MIN;
        for (int x = left; x < right; ++x) {
            top = std::min(top, seriesRows[size_t(x)].first);
            end = std::max(end, seriesRows[size_t(x)].second);
        }
        top = std::max(0, top);
        end = std::min(end, image.height());
        if (top < end)
            copyRect(image, background, QRect(left, top, right - left, end - top));
    }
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

// Each series decimated to what draws it on the device pixels: the one-pixel
// line, which the series painter thickens to the line rule's width.
std::vector<DecimatedSeries> DMMChart::decimatedLines(const DeviceGrid &grid) const
{
    std::vector<DecimatedSeries> result(size_t(lines.size()));
    if (plotRect.width() <= 0 || plotRect.height() <= 0)
        return result;
    const PolylineMapping mapping{firstIndex, scale.xStep, plotRect.left(), scale.zeroLineY, scale.yScale, grid};
    for (int k = 0; k < lines.size(); ++k) {
        const ChartLine *line = lines.at(k);
        if (line->size() > 0)
            result[size_t(k)] = decimatedSeries(line->values(), firstIndex, lastIndex, mapping, line->columnCache());
    }
    return result;
}

// Paints the series, in list order, on device columns left ... end - 1 of an
// image without a transform.
void DMMChart::drawSeries(QImage &image, const std::vector<DecimatedSeries> &series, const DeviceGrid &grid,
                          int left, int end) const
{
    for (size_t k = 0; k < series.size(); ++k) {
        AliasedLinePainter painter(image, lines.at(int(k))->color(), grid.lineWidth());
        painter.setClip(left, end);
        painter.drawLines(series[k].columns);
        for (const QPolygon &polyline : series[k].polylines)
            painter.drawPolyline(polyline);
    }
}

// Per device column, the rows the series may paint: a segment's pixels,
// thickened to w device pixels, stay within w pixels of its bounding box.
std::vector<std::pair<int, int>> DMMChart::rowsOfSeries(const std::vector<DecimatedSeries> &series, int w, int width)
{
    std::vector<std::pair<int, int>> seriesRows(size_t(std::max(0, width)), {INT_MAX, INT_MIN});
    const auto mark = [&seriesRows, w](const QPoint &a, const QPoint &b) {
        const int first = std::max(0, std::min(a.x(), b.x()) - w);
        const int last = std::min(int(seriesRows.size()) - 1, std::max(a.x(), b.x()) + w);
        const int top = std::max(INT_MIN + w, std::min(a.y(), b.y())) - w;
        const int end = std::min(INT_MAX - w - 1, std::max(a.y(), b.y())) + w + 1;
        for (int x = first; x <= last; ++x) {
            std::pair<int, int> &rows = seriesRows[size_t(x)];
            rows.first = std::min(rows.first, top);
            rows.second = std::max(rows.second, end);
        }
    };
    for (const DecimatedSeries &one : series) {
        for (const QLine &column : one.columns)
            mark(column.p1(), column.p2());
        for (const QPolygon &polyline : one.polylines) {
            for (int i = 0; i < polyline.size(); ++i)
                mark(polyline.at(i > 0 ? i - 1 : 0), polyline.at(i));
        }
    }
    return seriesRows;
}

void DMMChart::drawSelection(QPainter *painter)
{
    const DeviceGrid grid{devicePixelRatioF()};
    const int L = plotRect.left();
    const int T = plotRect.top();
    const QPoint corners[] = {
        grid.at(QPoint(L + selectionStart.x(), T + selectionStart.y())),
        grid.at(QPoint(L + selectionEnd.x(), T + selectionStart.y())),
        grid.at(QPoint(L + selectionEnd.x(), T + selectionEnd.y())),
        grid.at(QPoint(L + selectionStart.x(), T + selectionEnd.y())),
    };
    drawDottedPolygon(*painter, Qt::black, corners, 4, grid.lineWidth());
}

// The read-out on the final layer: its line on the device pixels by the line
// rule, its texts in logical coordinates.
void DMMChart::drawIndicator()
{
    if (indicatorIndex == -1)
        return;
    const ChartLine *series0 = lines.first();
    if (indicatorIndex >= series0->screenXCount())
        indicatorIndex = series0->screenXCount() - 1;
    if (indicatorIndex < 0)
        return;

    const int x = plotRect.left() + series0->screenX(indicatorIndex);
    const DeviceGrid grid{devicePixelRatioF()};
    paintDevicePixels(finalLayer, [&](QPainter &painter) {
        drawSolidLine(painter, indicatorColor, grid.at(QLine(x, plotRect.top(), x, plotRect.bottom())), grid.lineWidth());
    });

    QPainter painter(&finalLayer);
    painter.setPen(QPen(indicatorColor, 1));
    const QFontMetrics fm(painter.font());
    const int h = fm.height();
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
        painter.drawText(QRect(tx, ty - h, w, h), Centred, text);
        ty = ty - h + 1;
    }
}
