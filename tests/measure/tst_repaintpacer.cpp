#include "measure/repaintpacer.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Stands in for a chart: counts its paints and notes the rows the model held
// at the last one.
class PaintProbe : public QWidget
{
public:
    explicit PaintProbe(const QAbstractItemModel &model)
        : model(model)
    {
        setMinimumSize(50, 50);
    }

    int paints = 0;
    int rowsAtLastPaint = -1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        rowsAtLastPaint = model.rowCount();
    }

private:
    const QAbstractItemModel &model;
};

// Counts the paints of the widget it watches.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }

    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// A record table and its chart paint a fast stream of rows a bounded number
// of times a second, show every row once the stream pauses, and paint a row
// that comes after a quiet interval at once.
class TestRepaintPacer : public QObject
{
    Q_OBJECT

private:
    struct Window
    {
        QStandardItemModel model;
        QWidget top;
        QTableView *view = nullptr;
        PaintProbe *probe = nullptr;
        RepaintPacer *pacer = nullptr;

        Window()
        {
            auto *layout = new QVBoxLayout(&top);
            view = new QTableView;
            probe = new PaintProbe(model);
            layout->addWidget(view);
            layout->addWidget(probe);
            view->setModel(&model);
            pacer = new RepaintPacer(&model, {view, probe}, &top);
            top.resize(300, 400);
            top.show();
        }

        // As the recording does: a row into the table, then the chart's point.
        void record(int n)
        {
            model.appendRow(new QStandardItem(QString::number(n)));
            view->scrollToBottom();
            probe->update();
        }
    };

private Q_SLOTS:
    void rowsAfterAQuietIntervalPaintAtOnce()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.top));
        for (int n = 1; n <= 3; ++n) {
            QElapsedTimer quiet;
            quiet.start();
            QVERIFY(QTest::qWaitFor([&]() { return quiet.elapsed() > RepaintPacer::IntervalMs; }));
            const int before = w.probe->paints;
            w.record(n);
            QCoreApplication::processEvents();
            // Painted in this turn with the new row; the window system may
            // add a paint of its own (Wine does), so no exact count.
            QVERIFY2(w.probe->paints > before, "the row after a quiet interval was held");
            QCOMPARE(w.probe->rowsAtLastPaint, n);
            QVERIFY(w.view->updatesEnabled());
        }
    }

    void aFastStreamPaintsBoundedAndShowsEveryRow()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.top));
        PaintCounter table(w.view->viewport());
        const int before = w.probe->paints;
        QElapsedTimer stream;
        stream.start();
        int rows = 0;
        while (stream.elapsed() < 8 * RepaintPacer::IntervalMs) {
            w.record(++rows);
            QCoreApplication::processEvents();
        }
        const qint64 ms = stream.elapsed();
        // The first row at once, then one paint an interval, and the last release.
        const int bound = 2 + int(ms / RepaintPacer::IntervalMs);
        // Painted once a row, the stream would pass the bound well.
        QVERIFY2(rows > 2 * bound, qPrintable(QStringLiteral("only %1 rows in %2 ms").arg(rows).arg(ms)));
        QVERIFY2(w.probe->paints - before <= bound, qPrintable(QString::number(w.probe->paints - before)));
        QVERIFY2(table.paints <= bound, qPrintable(QString::number(table.paints)));
        // The pause releases what was held: both widgets show every row.
        QTRY_COMPARE_WITH_TIMEOUT(w.probe->rowsAtLastPaint, rows, 20 * RepaintPacer::IntervalMs);
        QVERIFY(w.view->updatesEnabled());
        QVERIFY(w.view->viewport()->updatesEnabled());
        QVERIFY(w.view->verticalHeader()->updatesEnabled());
        const QRect last = w.view->visualRect(w.model.index(rows - 1, 0));
        QVERIFY(w.view->viewport()->rect().contains(last));
    }
};

QTEST_MAIN(TestRepaintPacer)
#include "tst_repaintpacer.moc"
