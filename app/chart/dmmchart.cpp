#include "dmmchart.h"

#include "chartpoint.h"

#include <QList>

namespace {
QList<ChartPoint *> &store(const DMMChart *chart)
{
    static QHash<const DMMChart *, QList<ChartPoint *>> points;
    return points[chart];
}
} // namespace

DMMChart::DMMChart(QWidget *parent) : QFrame(parent) {}
DMMChart::~DMMChart() { clearPoints(); }
void DMMChart::setLeftMargin(int) {}
void DMMChart::setBottomMargin(int) {}
void DMMChart::setXAxisTitle(const QString &) {}
void DMMChart::setYAxisTitle(const QString &) {}
void DMMChart::setLabelPrecision(int) {}
void DMMChart::addPoint(ChartPoint *point, int) { store(this).append(point); }
void DMMChart::clearPoints() { qDeleteAll(store(this)); store(this).clear(); }
bool DMMChart::hasData() const { return !store(this).isEmpty(); }
bool DMMChart::saveImage(const QString &) { return false; }
