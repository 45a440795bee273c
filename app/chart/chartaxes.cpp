/*
 * Turns a chart's frame and scale into pixel positions for its axes, and paints them in two
 * passes. axesLayout works out the tick columns, tick rows and label indices in logical pixels.
 * drawAxisLines maps these through the DeviceGrid and paints lines in device pixels, while
 * drawAxisLabels places text from the same layout in logical coordinates. The comparisons and
 * xAxisChange tell how two layouts differ; xAxisChange looks at the x ticks and labels alone, so
 * its region is complete only where sameButX holds.
 */
#include "chartaxes.h"

#include "chartpoint.h"
#include "chartscale.h"
#include "devicegrid.h"
#include "devicelines.h"

#include <QPainter>

using ChartMath::truncToInt;

namespace {

const Qt::Alignment Centred = Qt::AlignHCenter | Qt::AlignVCenter;

bool drawable(const QRect &plot)
{
    return plot.width() > 0 && plot.height() > 0;
}

// Draws the ticks with the current pen, then the grid lines dotted.
void drawTicksAndGrid(QPainter &painter, const DeviceGrid &grid, const QVector<QLine> &ticks,
                      const QVector<QLine> &gridLines)
{
    const QColor color = painter.pen().color();
    for (const QLine &tick : ticks)
        drawSolidLine(painter, color, grid.at(tick), grid.lineWidth());
    for (const QLine &line : gridLines)
        drawDottedLine(painter, color, grid.at(line), grid.lineWidth());
}

void drawYTicks(QPainter &painter, const DeviceGrid &grid, const QRect &plot, const QVector<int> &rows)
{
    QVector<QLine> ticks;
    QVector<QLine> gridLines;
    for (int y : rows) {
        ticks << QLine(plot.left(), y, plot.left() - 5, y);
        // Ends one column past plot.right(), where the x axis line ends too: with left 50 and
        // width 100, right() is 149 and the line runs to 150.
        gridLines << QLine(plot.left(), y, plot.left() + plot.width(), y);
    }
    drawTicksAndGrid(painter, grid, ticks, gridLines);
}

void drawYLabels(QPainter &painter, const AxesLayout &layout, const QVector<int> &rows, bool downward)
{
    const QRect &plot = layout.frame.plotRect;
    const QFontMetrics fm(painter.font());
    const int h = fm.height();
    for (int l = 0; l < rows.size(); ++l) {
        // The value comes from the position in the list, so rows must run outwards from the zero
        // line without gaps.
        const QString text = ChartMath::tickLabel(l * layout.yTickStep, layout.frame.labelPrecision, downward);
        const int w = fm.horizontalAdvance(text);
        painter.drawText(QRect(plot.left() - 5 - w - 2, rows[l] - h / 2, w, h), Centred, text);
    }
}

} // namespace

bool AxesLayout::operator==(const AxesLayout &other) const
{
    // A field added to the layout has to be compared here as well, or layouts that draw
    // differently would count as equal.
    return frame.plotRect == other.frame.plotRect && frame.leftMargin == other.frame.leftMargin
        && frame.topMargin == other.frame.topMargin && frame.bottomMargin == other.frame.bottomMargin
        && frame.xAxisTitle == other.frame.xAxisTitle && frame.yAxisTitle == other.frame.yAxisTitle
        && frame.labelPrecision == other.frame.labelPrecision && xColumns == other.xColumns
        && xLabelPoints == other.xLabelPoints && upRows == other.upRows && downRows == other.downRows
        && yTickStep == other.yTickStep;
}

bool AxesLayout::sameButX(const AxesLayout &other) const
{
    // Giving a copy this layout's x fields leaves every other field to operator==, so the two
    // comparisons can't drift apart.
    AxesLayout x = other;
    x.xColumns = xColumns;
    x.xLabelPoints = xLabelPoints;
    return x == *this;
}

QRegion xAxisChange(const AxesLayout &before, const AxesLayout &now, const DeviceGrid &grid, int labelHeight,
                    int deviceWidth)
{
    const QRect &plot = now.frame.plotRect;
    const int reach = grid.lineWidth() + 1;
    QRegion region;
    const auto tick = [&](int x) {
        // QRect takes both corners as inside: a line width of 2 gives a reach of 3 and a band 7
        // device columns wide.
        region += QRect(QPoint(grid.at(x) - reach, grid.at(plot.top()) - reach),
                        QPoint(grid.at(x) + reach, grid.at(plot.bottom() + 5) + reach));
    };
    for (int x : before.xColumns) {
        if (!now.xColumns.contains(x))
            tick(x);
    }
    for (int x : now.xColumns) {
        if (!before.xColumns.contains(x))
            tick(x);
    }
    // The labels' rectangles start 7 pixels below the plot's last row.
    if (before.xColumns != now.xColumns || before.xLabelPoints != now.xLabelPoints)
        region += QRect(QPoint(0, grid.at(plot.bottom() + 6)),
                        QPoint(deviceWidth - 1, grid.at(plot.bottom() + 8 + labelHeight) + 1));
    return region;
}

AxesLayout axesLayout(const AxesFrame &frame, const ChartScale &scale, int firstIndex, int pointCount)
{
    AxesLayout layout;
    layout.frame = frame;
    const QRect &plot = frame.plotRect;
    if (!drawable(plot))
        return layout;
    for (int d = 0; d < scale.xTickCount; ++d) {
        // Adding 0.5 before truncating rounds to the nearest column: spacing 33.4 and left 50 put
        // tick 2 at 117.3, so 117.
        layout.xColumns << truncToInt(d * scale.xTickSpacing + plot.left() + 0.5);
        const int index = scale.pointsPerXTick * d + firstIndex;
        // The size test keeps xLabelPoints[d] paired with xColumns[d]: the first tick without a
        // point ends the labelling. With 10 points per tick, firstIndex 0 and 25 points, ticks 0
        // to 2 get points 0, 10 and 20, and tick 3 gets none.
        if (index >= 0 && index < pointCount && layout.xLabelPoints.size() == d)
            layout.xLabelPoints << index;
    }
    // Both loops start at 0, so the zero line's row opens both lists, and a count of 4 yields 5
    // rows.
    for (int l = 0; l <= scale.yTickCountUp; ++l)
        layout.upRows << truncToInt(scale.zeroLineY - l * scale.yTickSpacing);
    for (int l = 0; l <= scale.yTickCountDown; ++l)
        layout.downRows << truncToInt(l * scale.yTickSpacing + scale.zeroLineY);
    layout.yTickStep = scale.yTickStep;
    return layout;
}

void drawAxisLines(QPainter &painter, const AxesLayout &layout, const DeviceGrid &grid)
{
    const AxesFrame &frame = layout.frame;
    const QRect &plot = frame.plotRect;
    const int L = plot.left();
    const int R = plot.right();
    const int T = plot.top();
    const int B = plot.bottom();
    const QColor color = painter.pen().color();
    drawSolidLine(painter, color, grid.at(QLine(L - 1, B + 1, R + 1, B + 1)), grid.lineWidth());
    QVector<QLine> ticks;
    QVector<QLine> gridLines;
    for (int x : layout.xColumns) {
        ticks << QLine(x, B, x, B + 5);
        gridLines << QLine(x, T, x, B);
    }
    drawTicksAndGrid(painter, grid, ticks, gridLines);

    drawSolidLine(painter, color, grid.at(QLine(frame.leftMargin - 1, frame.topMargin - 1, frame.leftMargin - 1, B + 1)),
                  grid.lineWidth());
    // axesLayout returns empty tick lists for such a plot, so the x tick loop has added nothing
    // either.
    if (!drawable(plot))
        return;
    drawYTicks(painter, grid, plot, layout.upRows);
    drawYTicks(painter, grid, plot, layout.downRows);
}

void drawAxisLabels(QPainter &painter, const AxesLayout &layout, const QVector<ChartPoint *> &points)
{
    const AxesFrame &frame = layout.frame;
    const QRect &plot = frame.plotRect;
    const int B = plot.bottom();
    const QFontMetrics fm(painter.font());
    const int h = fm.height();
    for (int d = 0; d < layout.xLabelPoints.size(); ++d) {
        // The index was checked only against the pointCount given to axesLayout, so points must
        // hold at least that many entries.
        const QString text = points[layout.xLabelPoints[d]]->time.toString(QStringLiteral("hh:mm:ss"));
        const int w = fm.horizontalAdvance(text);
        painter.drawText(QRect(layout.xColumns[d] - w / 2, B + 7, w, h), Centred, text);
    }
    if (!drawable(plot))
        return;
    drawYLabels(painter, layout, layout.upRows, false);
    drawYLabels(painter, layout, layout.downRows, true);

    const int wT = fm.horizontalAdvance(frame.yAxisTitle);
    const int wP = fm.horizontalAdvance(QStringLiteral("000.0k "));
    painter.save();
    // After the turn by -90 degrees text runs upwards from this origin, which is therefore half
    // the title's length below the plot's middle: top 10, height 200 and title width 60 give 140,
    // and the title spans 140 up to 80.
    painter.translate((frame.leftMargin - wP) / 2 - h / 2, wT / 2 + plot.height() / 2 + plot.top());
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, wT, h), Centred, frame.yAxisTitle);
    painter.restore();

    // Centred under the plot area.
    const int wX = fm.horizontalAdvance(frame.xAxisTitle);
    painter.drawText(QRect(plot.left() + plot.width() / 2 - wX / 2, B + h + (frame.bottomMargin - h) / 2, wX, h),
                     Centred, frame.xAxisTitle);
}
