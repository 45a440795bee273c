/*
 * Builds heap-allocated chart points, one second apart from a fixed UTC start, all carrying the
 * same static display text.
 */
#include "benchpoints.h"

#include <chartpoint.h>

namespace BenchPoints {

ChartPoint *make(int index, double value)
{
    static const QVariant display(QStringLiteral("12.34 M"));
    static const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    auto *p = new ChartPoint;
    p->time = start.addSecs(index);
    p->value = value;
    p->display = display;
    return p;
}

} // namespace BenchPoints
