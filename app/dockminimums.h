#pragma once

#include <QPointer>
#include <QSize>
#include <QVector>

class QMainWindow;
class QWidget;

// The minimum sizes of a main window's docks. Where the room for the window
// is less than its minimum size, they give way, all in the same proportion
// and only as far as the window then fits; with room enough they are the
// docks' own.
class DockMinimums
{
public:
    // The docks' own minimums are those they have now.
    explicit DockMinimums(QMainWindow &window);

    // Brings the window's minimum client size within room.
    void fitInto(const QSize &room);

private:
    // A dock takes the larger of its own minimum and its contents' (with
    // its title bar), so both give way.
    struct Limited
    {
        QPointer<QWidget> widget;
        QSize own;
    };

    // The window's minimum size with the docks' minimums as they are now.
    QSize windowMinimum() const;
    // Each widget's minimum in one direction: full times the factor.
    void scale(Qt::Orientation direction, const QVector<int> &full, qreal factor);

    QMainWindow &window;
    QVector<Limited> limited;
};
