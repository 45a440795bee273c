#include "chartaxes.h"

#include "chartpoint.h"
#include "chartscale.h"

#include <QPainter>

using ChartMath::truncToInt;

namespace {

const Qt::Alignment Centred = Qt::AlignHCenter | Qt::AlignVCenter;

// Draws the ticks with the current pen, then the grid lines dotted.
void drawTicksAndGrid(QPainter &painter, const QVector<QLine> &ticks, const QVector<QLine> &grid)
{
    for (const QLine &tick : ticks)
        painter.drawLine(tick);
    const QPen pen = painter.pen();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (const QLine &line : grid)
        painter.drawLine(line);
    painter.setPen(pen);
}

void drawYPass(QPainter &painter, const AxesFrame &frame, const ChartScale &scale, bool downward)
{
    const QRect &plot = frame.plotRect;
    const int count = downward ? scale.yTickCountDown : scale.yTickCountUp;
    QVector<int> rows;
    QVector<QLine> ticks;
    QVector<QLine> grid;
    for (int l = 0; l <= count; ++l) {
        const int y = downward ? truncToInt(l * scale.yTickSpacing + scale.zeroLineY)
                               : truncToInt(scale.zeroLineY - l * scale.yTickSpacing);
        rows << y;
        ticks << QLine(plot.left(), y, plot.left() - 5, y);
        grid << QLine(plot.left(), y, plot.left() + plot.width(), y);
    }
    drawTicksAndGrid(painter, ticks, grid);

    const QFontMetrics fm(painter.font());
    const int h = fm.height();
    for (int l = 0; l <= count; ++l) {
        const QString text = ChartMath::tickLabel(l * scale.yTickStep, frame.labelPrecision, downward);
        const int w = fm.horizontalAdvance(text);
        painter.drawText(QRect(plot.left() - 5 - w - 2, rows[l] - h / 2, w, h), Centred, text);
    }
}

} // namespace

void drawAxes(QPainter &painter, const AxesFrame &frame, const ChartScale &scale,
              const QVector<ChartPoint *> &points, int firstIndex)
{
    const QRect &plot = frame.plotRect;
    const int L = plot.left();
    const int R = plot.right();
    const int T = plot.top();
    const int B = plot.bottom();
    const int W = plot.width();
    const int H = plot.height();
    const bool drawable = W > 0 && H > 0;

    painter.drawLine(L - 1, B + 1, R + 1, B + 1);
    if (drawable) {
        QVector<int> columns;
        QVector<QLine> ticks;
        QVector<QLine> grid;
        for (int d = 0; d < scale.xTickCount; ++d) {
            const int x = truncToInt(d * scale.xTickSpacing + L + 0.5);
            columns << x;
            ticks << QLine(x, B, x, B + 5);
            grid << QLine(x, T, x, B);
        }
        drawTicksAndGrid(painter, ticks, grid);

        const QFontMetrics fm(painter.font());
        const int h = fm.height();
        for (int d = 0; d < scale.xTickCount; ++d) {
            const int index = scale.pointsPerXTick * d + firstIndex;
            if (index < 0 || index >= points.size())
                break;
            const QString text = points[index]->time.toString(QStringLiteral("hh:mm:ss"));
            const int w = fm.horizontalAdvance(text);
            painter.drawText(QRect(columns[d] - w / 2, B + 7, w, h), Centred, text);
        }
    }

    painter.drawLine(frame.leftMargin - 1, frame.topMargin - 1, frame.leftMargin - 1, B + 1);
    if (!drawable)
        return;
    drawYPass(painter, frame, scale, false);
    drawYPass(painter, frame, scale, true);

    const QFontMetrics fm(painter.font());
    const int h = fm.height();
    const int wT = fm.horizontalAdvance(frame.yAxisTitle);
    const int wP = fm.horizontalAdvance(QStringLiteral("000.0k "));
    painter.save();
    painter.translate((frame.leftMargin - wP) / 2 - h / 2, wT / 2 + H / 2 + T);
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, wT, h), Centred, frame.yAxisTitle);
    painter.restore();

    // Centred under the plot area.
    const int wX = fm.horizontalAdvance(frame.xAxisTitle);
    painter.drawText(QRect(L + W / 2 - wX / 2, B + h + (frame.bottomMargin - h) / 2, wX, h), Centred,
                     frame.xAxisTitle);
}
