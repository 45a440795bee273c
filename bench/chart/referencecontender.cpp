#include "benchpoints.h"
#include "contender.h"

#include <chartpoint.h>
#include <referencechart.h>

#include <QPainter>
#include <QWidget>

namespace {

// The literal reference as a widget: every paint runs the literal rescale and
// renders background, axes and the full polyline.
class ReferenceWidget : public QWidget
{
public:
    ~ReferenceWidget() override { qDeleteAll(points); }

    QVector<ChartPoint *> points;
    bool zoomed = false;
    int first = 0;
    int last = -1;
    QPixmap shown;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ReferenceChart::Settings settings;
        const ReferenceChart::View view =
            ReferenceChart::rescale(points, settings.plotRect(size()), zoomed, first, last);
        shown = ReferenceChart::render(size(), devicePixelRatioF(), settings, points, view);
        QPainter(this).drawPixmap(QPointF(0, 0), shown);
    }
};

class ReferenceContender : public Contender
{
public:
    explicit ReferenceContender(const QSize &size)
    {
        widget.resize(size);
        showExposed(widget);
    }

    QString name() const override { return QStringLiteral("reference"); }

    std::size_t load(const QVector<double> &values) override
    {
        qDeleteAll(widget.points);
        widget.points.clear();
        const std::size_t before = heapInUse();
        for (int i = 0; i < values.size(); ++i)
            widget.points.append(BenchPoints::make(i, values[i]));
        return heapInUse() - before;
    }

    QPair<int, int> setView(const View &view) override
    {
        widget.zoomed = !view.whole();
        widget.first = view.first;
        widget.last = view.last;
        return qMakePair(view.first, view.last);
    }

    void appendAndRepaint(double value) override
    {
        widget.points.append(BenchPoints::make(widget.points.size(), value));
        widget.repaint();
    }

    QImage image() override { return widget.shown.toImage(); }

private:
    ReferenceWidget widget;
};

} // namespace

std::unique_ptr<Contender> makeReferenceChart(const QSize &size)
{
    return std::make_unique<ReferenceContender>(size);
}
