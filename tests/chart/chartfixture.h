#pragma once

#include <QDateTime>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

class DMMChart;
class QWidget;
struct ChartPoint;

// Small helpers shared by the chart tests.
namespace ChartFixture {

// Values of a named test signal: "constant", "rising", "noisy", "negative",
// "mixed", "spiky", "gaps" (non-finite values in between) or "steps".
QVector<double> series(const QString &kind, int count);

// A point at 08:00:00 UTC plus index seconds on 1 January 2026, read-out "<value> M".
ChartPoint *point(int index, double value);
QVector<ChartPoint *> points(const QVector<double> &values);

// A chart configured as the main window configures it, at this size, shown.
void configure(DMMChart &chart, const QSize &size);
void fill(DMMChart &chart, const QVector<double> &values);

// Synthetic mouse events at widget coordinates.
void press(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton);
void move(QWidget *widget, const QPoint &to, Qt::MouseButtons buttons = Qt::NoButton);
void release(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton);
void drag(QWidget *widget, const QPoint &from, const QPoint &to);

} // namespace ChartFixture
