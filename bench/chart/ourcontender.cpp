#include "contender.h"
#include "benchpoints.h"

#include <chartpoint.h>
#include <dmmchart.h>

#include <QApplication>
#include <QMouseEvent>

namespace {

void mouse(QWidget *widget, QEvent::Type type, const QPoint &at)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class OurChart : public Contender
{
public:
    explicit OurChart(const QSize &size)
    {
        showOurChart(chart, size);
    }

    QString name() const override { return QStringLiteral("ours"); }

    std::size_t load(const QVector<double> &values) override
    {
        chart.clearPoints();
        const std::size_t before = heapInUse();
        for (int i = 0; i < values.size(); ++i)
            chart.addPoint(BenchPoints::make(i, values[i]), 0);
        const std::size_t after = heapInUse();
        next = values.size();
        chart.repaint();
        return after - before;
    }

    QPair<int, int> setView(const View &view) override
    {
        // A click leaves any zoom; then the drags narrow the view.
        const QPoint corner = chart.plotArea().topLeft();
        mouse(&chart, QEvent::MouseButtonPress, corner);
        mouse(&chart, QEvent::MouseButtonRelease, corner);
        chart.repaint();
        for (const QPointF &drag : view.drags) {
            const QRect plot = chart.plotArea();
            dragOnChart(&chart, plot.topLeft() + QPoint(int(drag.x() * plot.width()), 5),
                        plot.topLeft() + QPoint(int(drag.y() * plot.width()), 100));
            chart.repaint();
        }
        return qMakePair(chart.viewFirstIndex(), chart.viewLastIndex());
    }

    void appendAndRepaint(double value) override
    {
        chart.addPoint(BenchPoints::make(next++, value), 0);
        chart.setLeftMargin(70); // asks for a full rescale, also while zoomed
        chart.repaint();
    }

    QImage image() override { return chart.grab().toImage(); }

private:
    DMMChart chart;
    int next = 0;
};

} // namespace

std::unique_ptr<Contender> makeOurChart(const QSize &size)
{
    return std::make_unique<OurChart>(size);
}

void showOurChart(DMMChart &chart, const QSize &size)
{
    chart.setLeftMargin(70);
    chart.setBottomMargin(50);
    chart.setXAxisTitle(QStringLiteral("Time"));
    chart.setYAxisTitle(QStringLiteral("Value(M)"));
    chart.setLabelPrecision(2);
    chart.resize(size);
    showExposed(chart);
}

void dragOnChart(QWidget *widget, const QPoint &from, const QPoint &to)
{
    mouse(widget, QEvent::MouseButtonPress, from);
    mouse(widget, QEvent::MouseMove, to);
    mouse(widget, QEvent::MouseButtonRelease, to);
}
