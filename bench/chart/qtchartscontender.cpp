#include "contender.h"

#include <QApplication>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

QT_CHARTS_USE_NAMESPACE

namespace {

// Qt Charts: a QLineSeries on two value axes, no antialiasing, no animation,
// software rendering. Qt Charts has no range of its own over the data, so the
// value range is kept running for the whole series and scanned for a zoom.
class QtChartsContender : public Contender
{
public:
    explicit QtChartsContender(const QSize &size)
    {
        chart = new QChart;
        chart->legend()->hide();
        chart->setAnimationOptions(QChart::NoAnimation);
        series = new QLineSeries;
        series->setPen(QPen(QColor(250, 150, 0), 1));
        chart->addSeries(series);
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        view.setChart(chart);
        view.setRenderHint(QPainter::Antialiasing, false);
        view.resize(size);
        showExposed(view);
    }

    QString name() const override { return QStringLiteral("QtCharts"); }

    std::size_t load(const QVector<double> &values) override
    {
        series->clear();
        const std::size_t before = heapInUse();
        QVector<QPointF> points(values.size());
        for (int i = 0; i < values.size(); ++i)
            points[i] = QPointF(i, values[i]);
        series->replace(points);
        points = {};
        low = values.isEmpty() ? 0.0 : *std::min_element(values.begin(), values.end());
        high = values.isEmpty() ? 0.0 : *std::max_element(values.begin(), values.end());
        QApplication::processEvents();
        view.repaint();
        return heapInUse() - before;
    }

    QPair<int, int> setView(const View &v) override
    {
        whole = v.whole();
        first = v.first;
        last = v.last;
        return qMakePair(first, last);
    }

    void appendAndRepaint(double value) override
    {
        const int count = series->count();
        series->append(count, value);
        low = std::min(low, value);
        high = std::max(high, value);
        double lo = low;
        double hi = high;
        if (whole) {
            axisX->setRange(0, count);
        } else {
            axisX->setRange(first, last);
            lo = hi = series->at(first).y();
            for (int i = first; i <= last; ++i) {
                const double y = series->at(i).y();
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        }
        axisY->setRange(lo, hi);
        QApplication::processEvents();
        view.repaint();
    }

    QImage image() override { return view.grab().toImage(); }

private:
    QChartView view;
    QChart *chart = nullptr;
    QLineSeries *series = nullptr;
    QValueAxis *axisX = new QValueAxis;
    QValueAxis *axisY = new QValueAxis;
    double low = 0.0;
    double high = 0.0;
    bool whole = true;
    int first = 0;
    int last = -1;
};

} // namespace

std::unique_ptr<Contender> makeQtChartsChart(const QSize &size)
{
    return std::make_unique<QtChartsContender>(size);
}
