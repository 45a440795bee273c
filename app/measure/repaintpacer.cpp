#include "repaintpacer.h"

#include <QAbstractItemModel>
#include <QWidget>

RepaintPacer::RepaintPacer(const QAbstractItemModel *model, std::initializer_list<QWidget *> paced,
                           QObject *parent)
    : QObject(parent)
{
    for (QWidget *widget : paced)
        widgets << widget;
    releaseTimer.setSingleShot(true);
    connect(&releaseTimer, &QTimer::timeout, this, &RepaintPacer::release);
    // Before the row is in the model: the updates it causes are held too.
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &RepaintPacer::rowsComing);
}

void RepaintPacer::rowsComing()
{
    if (releaseTimer.isActive())
        return;
    if (sinceShown.isValid() && sinceShown.elapsed() < IntervalMs) {
        for (QWidget *widget : qAsConst(widgets)) {
            if (widget)
                widget->setUpdatesEnabled(false);
        }
        releaseTimer.start(int(IntervalMs - sinceShown.elapsed()));
        return;
    }
    sinceShown.start();
}

void RepaintPacer::release()
{
    // Updates enabled again repaint each widget whole.
    for (QWidget *widget : qAsConst(widgets)) {
        if (widget)
            widget->setUpdatesEnabled(true);
    }
    sinceShown.start();
}
