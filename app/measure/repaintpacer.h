#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <initializer_list>

class QAbstractItemModel;
class QWidget;

// Paints a fast stream of recorded rows a bounded number of times a second.
// A row that arrives when the widgets last showed a change at least
// IntervalMs ago is painted in the same turn of the event loop, as without
// pacing; while rows come faster, the widgets (a record table and its chart)
// hold their repaints and paint once, with every change since, when the
// interval has passed. A record table's row header works out the positions of
// all its rows again at the first paint after an appended row, so the
// repaints a second, not the rows a second, bound what a long table costs.
class RepaintPacer : public QObject
{
public:
    static constexpr int IntervalMs = 40;

    RepaintPacer(const QAbstractItemModel *model, std::initializer_list<QWidget *> widgets, QObject *parent);

private:
    void rowsComing();
    void release();

    QVector<QPointer<QWidget>> widgets;
    QElapsedTimer sinceShown; // since a change was last let through to the screen
    QTimer releaseTimer;
};
