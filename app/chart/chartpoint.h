#pragma once

#include <QDateTime>
#include <QVariant>

// One point of a chart series: time stamp, plotted value and read-out text.
struct ChartPoint
{
    QDateTime time;
    double value = 0.0;
    QVariant display;
};
