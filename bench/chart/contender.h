#pragma once

#include <QImage>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVector>

#include <cstddef>
#include <memory>

// A view of the data: the whole series (drags empty, following appends), or a
// zoom. Our chart reaches a zoom by its drags (as plot-width fractions, applied
// one after the other); the others are given the range those drags selected.
struct View
{
    QVector<QPointF> drags;
    int first = 0;
    int last = -1;
    bool whole() const { return drags.isEmpty(); }
};

// One chart implementation under measurement. All draw the same points at the
// same size with no antialiasing and a 1-pixel pen.
class Contender
{
public:
    virtual ~Contender() = default;
    virtual QString name() const = 0;

    // Replaces the data with these values (x = index); returns the heap bytes
    // the stored data took.
    virtual std::size_t load(const QVector<double> &values) = 0;
    // Shows the view; returns the range it shows.
    virtual QPair<int, int> setView(const View &view) = 0;
    // Appends one value and repaints synchronously: rescale and every layer.
    virtual void appendAndRepaint(double value) = 0;
    // The image shown after the last repaint.
    virtual QImage image() = 0;
};

std::unique_ptr<Contender> makeOurChart(const QSize &size);
std::unique_ptr<Contender> makeReferenceChart(const QSize &size);
std::unique_ptr<Contender> makeCustomPlotChart(const QSize &size);
std::unique_ptr<Contender> makeQtChartsChart(const QSize &size);
// Not a chart: the copy of one device-sized image to the window, the floor of any repaint.
std::unique_ptr<Contender> makeCopyFloor(const QSize &size);

// Heap bytes in use now.
std::size_t heapInUse();

class QWidget;
// Shows the widget and waits until its window is exposed, so that repaint() paints.
void showExposed(QWidget &widget);

class DMMChart;
// Gives our chart the program's margins, titles and label precision and this
// size, and shows it exposed.
void showOurChart(DMMChart &chart, const QSize &size);
// A left-button drag on a widget, as a user's press, move and release.
void dragOnChart(QWidget *widget, const QPoint &from, const QPoint &to);
