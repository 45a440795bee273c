#include "dockminimums.h"

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>

#include <algorithm>
#include <cmath>

namespace {

int along(const QSize &size, Qt::Orientation direction)
{
    return direction == Qt::Horizontal ? size.width() : size.height();
}

} // namespace

DockMinimums::DockMinimums(QMainWindow &window)
    : window(window)
{
    for (QDockWidget *dock : window.findChildren<QDockWidget *>()) {
        limited.push_back({dock, dock->minimumSize()});
        if (QWidget *contents = dock->widget())
            limited.push_back({contents, contents->minimumSize()});
    }
}

QSize DockMinimums::windowMinimum() const
{
    QLayout *layout = window.layout();
    layout->invalidate();
    return layout->totalMinimumSize();
}

void DockMinimums::scale(Qt::Orientation direction, const QVector<int> &full, qreal factor)
{
    for (int i = 0; i < limited.size(); ++i) {
        QWidget *widget = limited.at(i).widget;
        if (!widget || full.at(i) == 0)
            continue;
        // At least one pixel: a minimum of 0 is no minimum at all.
        const int minimum = std::max(1, int(std::floor(full.at(i) * factor)));
        if (direction == Qt::Horizontal)
            widget->setMinimumWidth(minimum);
        else
            widget->setMinimumHeight(minimum);
    }
}

void DockMinimums::fitInto(const QSize &room)
{
    if (!window.layout())
        return;
    for (const Limited &each : qAsConst(limited)) {
        if (each.widget)
            each.widget->setMinimumSize(each.own);
    }
    for (const Qt::Orientation direction : {Qt::Horizontal, Qt::Vertical}) {
        if (along(windowMinimum(), direction) <= along(room, direction))
            continue;
        // A dock's own minimum, where it has one; its contents' minimum, the
        // one they have or the one their layout gives them.
        QVector<int> full;
        for (const Limited &each : qAsConst(limited)) {
            int size = along(each.own, direction);
            if (size == 0 && each.widget && !qobject_cast<QDockWidget *>(each.widget))
                size = along(each.widget->minimumSizeHint(), direction);
            full << size;
        }
        // The largest factor at which the window fits, to a pixel of the
        // largest dock.
        const int largest = full.isEmpty() ? 0 : *std::max_element(full.begin(), full.end());
        qreal fits = 0, tooLarge = 1;
        while ((tooLarge - fits) * largest > 0.5) {
            const qreal factor = (fits + tooLarge) / 2;
            scale(direction, full, factor);
            (along(windowMinimum(), direction) <= along(room, direction) ? fits : tooLarge) = factor;
        }
        scale(direction, full, fits);
    }
    window.layout()->activate();
}
