/*
 * Builds repeatable input for chart tests and drives the widget with synthetic mouse events.
 * Values from series() become timed points, either as a list from points() or straight into a
 * chart through fill(). The mouse helpers all go through send(), and drag() chains a press, a move
 * and a release.
 */
#include "chartfixture.h"

#include <chartpoint.h>
#include <dmmchart.h>

#include <QApplication>
#include <QMouseEvent>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace ChartFixture {

QVector<double> series(const QString &kind, int count)
{
    // The fixed seed makes every call with the same kind and count return the same values.
    QRandomGenerator random(20260101);
    QVector<double> values;
    values.reserve(count);
    double walk = 50.0;
    for (int i = 0; i < count; ++i) {
        // Drawn for every kind, used or not, from -0.5 up to but excluding 0.5. An unknown kind
        // leaves v at 0.
        const double noise = random.generateDouble() - 0.5;
        double v = 0.0;
        if (kind == QLatin1String("constant")) {
            v = 5.0;
        } else if (kind == QLatin1String("rising")) {
            v = i * 0.37;
        } else if (kind == QLatin1String("noisy")) {
            // The walk drifts by at most 4 per step and carries over; the jitter of up to 20 on
            // top does not.
            walk += noise * 8.0;
            v = walk + noise * 40.0;
        } else if (kind == QLatin1String("negative")) {
            v = -20.0 - i * 0.01 - std::fabs(noise) * 300.0;
        } else if (kind == QLatin1String("mixed")) {
            v = 800.0 * std::sin(i * 0.013) + noise * 150.0;
        } else if (kind == QLatin1String("spiky")) {
            v = 10.0 + noise + (i % 499 == 7 ? 2500.0 : 0.0);
        } else if (kind == QLatin1String("gaps")) {
            v = 3.0 + noise * 2.0 + i * 0.001;
            // NaN at 13, 110, 207 and so on, infinity at 5, 336 and so on; NaN wins where both
            // match.
            if (i % 97 == 13)
                v = std::numeric_limits<double>::quiet_NaN();
            else if (i % 331 == 5)
                v = std::numeric_limits<double>::infinity();
        } else if (kind == QLatin1String("steps")) {
            // Integer division makes runs of seven: 0 to 6 give 1.25, 7 to 13 give 0.75.
            v = (i / 7) % 2 == 0 ? 1.25 : 0.75;
        }
        values << v;
    }
    return values;
}

ChartPoint *point(int index, double value)
{
    // Allocated with new, so the pointer's receiver has to see to its deletion.
    auto *p = new ChartPoint;
    // UTC: local times would consult the time-zone files at every conversion.
    p->time = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(index);
    p->value = value;
    p->display = QVariant(QString::number(value) + QStringLiteral(" M"));
    return p;
}

QVector<ChartPoint *> points(const QVector<double> &values)
{
    QVector<ChartPoint *> list;
    list.reserve(values.size());
    for (int i = 0; i < values.size(); ++i)
        list << point(i, values[i]);
    return list;
}

void configure(DMMChart &chart, const QSize &size)
{
    chart.setLeftMargin(70);
    chart.setBottomMargin(50);
    chart.setXAxisTitle(QStringLiteral("Time"));
    chart.setYAxisTitle(QStringLiteral("Value(M)"));
    chart.setLabelPrecision(2);
    // Without a frame: a framed window has a minimum width on Windows.
    chart.setWindowFlag(Qt::FramelessWindowHint);
    chart.resize(size);
    chart.show();
}

void fill(DMMChart &chart, const QVector<double> &values)
{
    // Indices restart at 0, so a second call repeats the times of the first.
    for (int i = 0; i < values.size(); ++i)
        chart.addPoint(point(i, values[i]), 0);
}

namespace {
void send(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    // Delivered synchronously, so the event can live on the stack.
    QApplication::sendEvent(widget, &event);
}
} // namespace

void press(QWidget *widget, const QPoint &at, Qt::MouseButton button)
{
    send(widget, QEvent::MouseButtonPress, at, button, button);
}

void move(QWidget *widget, const QPoint &to, Qt::MouseButtons buttons)
{
    send(widget, QEvent::MouseMove, to, Qt::NoButton, buttons);
}

void release(QWidget *widget, const QPoint &at, Qt::MouseButton button)
{
    // The button state is the one after the event, hence no button held.
    send(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

void drag(QWidget *widget, const QPoint &from, const QPoint &to)
{
    press(widget, from);
    move(widget, to, Qt::LeftButton);
    release(widget, to);
}

} // namespace ChartFixture
