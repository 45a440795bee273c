#include "dockminimums.h"

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QTableView>
#include <QtTest>

// The docks' minimum sizes give way on a screen too small for the window,
// just as far as it then fits, and are the docks' own again on one with room.
class TestDockMinimums : public QObject
{
    Q_OBJECT

    // A window laid out as the main window is: a fixed 430 x 320 dock above
    // one whose table asks for 400 pixels, and a 200 x 142 dock beside them.
    struct Window
    {
        QMainWindow window;
        QDockWidget *fixed = new QDockWidget(QStringLiteral("fixed"), &window);
        QDockWidget *table = new QDockWidget(QStringLiteral("table"), &window);
        QDockWidget *side = new QDockWidget(QStringLiteral("side"), &window);

        Window()
        {
            fixed->setMinimumSize(430, 320);
            fixed->setMaximumSize(430, 320);
            fixed->setWidget(new QWidget);
            auto *view = new QTableView;
            view->setMinimumWidth(400);
            auto *contents = new QWidget;
            (new QVBoxLayout(contents))->addWidget(view);
            table->setWidget(contents);
            side->setMinimumSize(200, 142);
            side->setWidget(new QWidget);
            window.addDockWidget(Qt::RightDockWidgetArea, side);
            window.addDockWidget(Qt::LeftDockWidgetArea, fixed);
            window.addDockWidget(Qt::LeftDockWidgetArea, table);
            window.layout()->activate();
        }

        QSize minimum()
        {
            window.layout()->activate();
            return window.minimumSize();
        }
    };

private Q_SLOTS:
    void givesWayAndComesBack()
    {
        Window w;
        const QSize own = w.minimum();
        QVERIFY2(own.height() > 400 && own.width() > 500, qPrintable(QStringLiteral("%1x%2").arg(own.width()).arg(own.height())));
        DockMinimums docks(w.window);

        // Room enough: nothing changes.
        docks.fitInto(own);
        QCOMPARE(w.minimum(), own);
        QCOMPARE(w.fixed->minimumSize(), QSize(430, 320));

        // Too low and too narrow: just as far as the window fits.
        const QSize room(own.width() - 100, 400);
        docks.fitInto(room);
        const QSize given = w.minimum();
        QVERIFY(given.width() <= room.width() && given.width() >= room.width() - 2);
        QVERIFY(given.height() <= room.height() && given.height() >= room.height() - 2);
        QVERIFY(w.fixed->minimumHeight() < 320 && w.fixed->minimumWidth() < 430);
        QCOMPARE(w.fixed->maximumSize(), QSize(430, 320));

        // Only one way too small: the other keeps its own.
        docks.fitInto(QSize(own.width(), 400));
        QCOMPARE(w.fixed->minimumWidth(), 430);
        QVERIFY(w.fixed->minimumHeight() < 320);
        QCOMPARE(w.minimum().width(), own.width());

        // On a screen with room again, the docks' own minimums.
        docks.fitInto(QSize(4000, 4000));
        QCOMPARE(w.minimum(), own);
        QCOMPARE(w.fixed->minimumSize(), QSize(430, 320));
        QCOMPARE(w.table->widget()->minimumSize(), QSize(0, 0));
    }
};

QTEST_MAIN(TestDockMinimums)
#include "tst_dockminimums.moc"
