/*
 * Measures QCustomPlot as a contender: one graph holds the points keyed by index, and each append
 * sets the key range, fits the value axis and replots at once. setView() merely stores the range,
 * which takes effect at the next appendAndRepaint(), so that call has to come before image().
 */
#include "contender.h"

#include <qcustomplot.h>

namespace {

// QCustomPlot 2.1: one graph with adaptive sampling, nothing antialiased.
class CustomPlotContender : public Contender
{
public:
    explicit CustomPlotContender(const QSize &size)
    {
        plot.resize(size);
        plot.setNotAntialiasedElements(QCP::aeAll);
        graph = plot.addGraph();
        graph->setAdaptiveSampling(true);
        graph->setPen(QPen(QColor(250, 150, 0), 1));
        showExposed(plot);
    }

    QString name() const override { return QStringLiteral("QCustomPlot"); }

    std::size_t load(const QVector<double> &values) override
    {
        graph->data()->clear();
        const std::size_t before = heapInUse();
        QVector<QCPGraphData> data(values.size());
        for (int i = 0; i < values.size(); ++i)
            data[i] = QCPGraphData(i, values[i]);
        // The flag promises keys in ascending order, which the index gives, and so spares a sort.
        graph->data()->set(data, true);
        // Released before the heap is read again, or this temporary copy would count as stored
        // data.
        data = {};
        count = values.size();
        return heapInUse() - before;
    }

    QPair<int, int> setView(const View &view) override
    {
        whole = view.whole();
        first = view.first;
        last = view.last;
        return qMakePair(first, last);
    }

    void appendAndRepaint(double value) override
    {
        graph->addData(count, value);
        ++count;
        if (whole)
            plot.xAxis->setRange(0, count - 1);
        else
            plot.xAxis->setRange(first, last);
        // Follows setRange(), because the fit is limited to the keys in view.
        graph->rescaleValueAxis(false, true);
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }

    QImage image() override { return plot.grab().toImage(); }

private:
    QCustomPlot plot;
    QCPGraph *graph = nullptr;
    int count = 0;
    bool whole = true;
    int first = 0;
    int last = -1;
};

} // namespace

std::unique_ptr<Contender> makeCustomPlotChart(const QSize &size)
{
    return std::make_unique<CustomPlotContender>(size);
}
