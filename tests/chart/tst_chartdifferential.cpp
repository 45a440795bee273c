#include "chartfixture.h"
#include "referencechart.h"

#include <aliasedlinepainter.h>
#include <chartpoint.h>
#include <dmmchart.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

// A seeded randomized check of the incremental repaint: one chart, in a window,
// is driven through random operations (appends of every kind of reading,
// resizes, moves, zooms, read-out moves, clicks, open selections, clear, hide
// and show), and after every few of them it is compared pixel for pixel with a
// fresh chart given the same points and state and painted once: as the widget
// grab, as the window grab and as what the window shows; at the end, against
// the literal rendering of the reference chart. Beside it the line painter
// against the literal rule on random polylines at widths 1, 2 and 3.
//
// Runs at the process's device pixel ratio (QT_SCALE_FACTOR), from seed
// MV_CHART_SEED (1) on, for MV_CHART_SECONDS (15) seconds. A failing seed is
// reported with the shortest sequence of operations found that still fails;
// with MV_CHART_DUMP set, the two images of the last failing comparison are
// saved as chart-driven.png and chart-fresh.png (or chart-literal.png) in the
// temporary folder.
class TestChartDifferential : public QObject
{
    Q_OBJECT

    enum Kind { Append, Resize, Move, Zoom, Unzoom, Readout, Click, OpenSelection, Clear, HideShow, Kinds };

    struct Op
    {
        Kind kind;
        int a = 0;
        int b = 0;
        int c = 0;
        int d = 0;
        quint32 seed = 0;
    };

    static constexpr int WindowWidth = 760;
    static constexpr int WindowHeight = 520;
    static constexpr int CompareEvery = 3;

    static QString describe(const Op &op)
    {
        static const char *const names[] = {"append",  "resize", "move",           "zoom",  "unzoom",
                                            "readout", "click",  "open selection", "clear", "hide and show"};
        static const char *const kinds[] = {"walk", "spikes", "constant", "overload", "extremes", "non-finite"};
        QString text = QString::fromLatin1(names[op.kind]);
        if (op.kind == Append)
            return text + QStringLiteral(" %1 %2 (seed %3)").arg(op.b).arg(QLatin1String(kinds[op.a])).arg(op.seed);
        if (op.kind == Clear || op.kind == HideShow)
            return text;
        return text + QStringLiteral(" %1 %2 %3 %4").arg(op.a).arg(op.b).arg(op.c).arg(op.d);
    }

    static Op randomOp(QRandomGenerator &random)
    {
        Op op;
        // Appends and mouse moves are what a user does most.
        static const Kind weighted[] = {Append, Append, Append, Append,  Append, Resize, Move,    Zoom,
                                        Zoom,   Unzoom, Readout, Readout, Click, OpenSelection, Clear, HideShow};
        op.kind = weighted[random.bounded(int(sizeof weighted / sizeof *weighted))];
        op.seed = random.generate();
        switch (op.kind) {
        case Append:
            op.a = random.bounded(6);
            op.b = 1 + (random.bounded(4) == 0 ? random.bounded(1000) : random.bounded(30));
            break;
        case Resize:
            // Also below the margins (70 + 20 across, 40 + 50 down).
            op.a = 20 + random.bounded(WindowWidth - 40);
            op.b = 20 + random.bounded(WindowHeight - 40);
            break;
        case Move:
            op.a = 1 + 2 * random.bounded(40);
            op.b = 1 + 2 * random.bounded(30);
            break;
        default:
            // Fractions of the plot area in thousandths.
            op.a = random.bounded(1000);
            op.b = random.bounded(1000);
            op.c = random.bounded(1000);
            op.d = random.bounded(1000);
            break;
        }
        return op;
    }

    static QVector<double> readings(const Op &op)
    {
        QRandomGenerator random(op.seed);
        QVector<double> values(op.b);
        double level = random.bounded(2000) - 500.0;
        const double extremes[] = {DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, std::numeric_limits<double>::denorm_min(),
                                   1e300, -1e300, 0.0};
        const double nonFinite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity()};
        for (double &v : values) {
            switch (op.a) {
            case 0:
                level += random.generateDouble() * 20 - 10;
                v = level;
                break;
            case 1:
                v = random.bounded(20) == 0 ? level + random.bounded(100000) - 50000.0 : level;
                break;
            case 2:
                v = level;
                break;
            case 3:
                // The instrument's overload reading, 10 TOhm in MOhm, among ordinary ones.
                v = random.bounded(3) == 0 ? 1e7 : level + random.bounded(50);
                break;
            case 4:
                v = random.bounded(2) == 0 ? extremes[random.bounded(8)] : level;
                break;
            default:
                v = random.bounded(3) == 0 ? nonFinite[random.bounded(3)] : level + random.bounded(10);
                break;
            }
        }
        return values;
    }

    // The driven chart and its window, and what the points are.
    struct Rig
    {
        QWidget window;
        DMMChart *chart = nullptr;
        QVector<double> values;

        Rig()
        {
            window.setWindowFlag(Qt::FramelessWindowHint);
            window.resize(WindowWidth, WindowHeight);
            chart = new DMMChart(&window);
            configure(*chart, QSize(400, 300));
        }
    };

    static void configure(DMMChart &chart, const QSize &size)
    {
        ChartFixture::configure(chart, size);
        chart.setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        chart.move(3, 5);
    }

    static QPoint inPlot(const DMMChart &chart, int fx, int fy)
    {
        const QRect plot = chart.plotArea();
        return plot.topLeft() + QPoint(std::max(0, plot.width()) * fx / 1000, std::max(0, plot.height()) * fy / 1000);
    }

    static void apply(Rig &rig, const Op &op)
    {
        DMMChart &chart = *rig.chart;
        switch (op.kind) {
        case Append: {
            // While a selection is open the view does not follow new points
            // until the next rescale; a chart painted once would, so the
            // readings wait until it closes.
            if (chart.isSelecting() && !chart.isZoomed())
                return;
            const int first = rig.values.size();
            const QVector<double> values = readings(op);
            for (int i = 0; i < values.size(); ++i)
                chart.addPoint(ChartFixture::point(first + i, values[i]), 0);
            rig.values += values;
            break;
        }
        case Resize:
            chart.resize(op.a, op.b);
            break;
        case Move:
            chart.move(op.a, op.b);
            break;
        case Zoom: {
            const QPoint from = inPlot(chart, std::min(op.a, op.b), std::min(op.c, op.d));
            const QPoint to = inPlot(chart, std::max(op.a, op.b), std::max(op.c, op.d));
            ChartFixture::drag(&chart, from, to);
            break;
        }
        case Unzoom:
            ChartFixture::drag(&chart, inPlot(chart, std::max(op.a, op.b), op.c), inPlot(chart, std::min(op.a, op.b), op.d));
            break;
        case Readout:
            ChartFixture::move(&chart, inPlot(chart, op.a, op.b));
            break;
        case Click:
            ChartFixture::press(&chart, inPlot(chart, op.a, op.b));
            ChartFixture::release(&chart, inPlot(chart, op.a, op.b));
            break;
        case OpenSelection:
            ChartFixture::press(&chart, inPlot(chart, op.a, op.b));
            ChartFixture::move(&chart, inPlot(chart, op.c, op.d), Qt::LeftButton);
            break;
        case Clear:
            chart.clearPoints();
            rig.values.clear();
            break;
        case HideShow:
            if (chart.isVisible())
                chart.hide();
            else
                chart.show();
            break;
        case Kinds:
            break;
        }
        // The repaints a user would see, with whatever has piled up since.
        QCoreApplication::processEvents();
    }

    static QImage rgb(const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

    static int differing(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return -1;
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const QRgb *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                count += p[x] != q[x];
        }
        return count;
    }

    // The device pixels of a window grab that show the window. The offscreen
    // platform hands back those from the top-left corner, as many as the
    // window's logical size (all at ratio 1), wherever the window lies; a
    // window system (Windows, under Wine) only those on the screen.
    static QRect shownPart(const QWidget &window, const QSize &grabbed)
    {
        const QRect all(QPoint(0, 0), grabbed);
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return all;
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));
        const QRect logical = window.screen()->geometry().intersected(QRect(origin, window.size())).translated(-origin);
        const qreal ratio = window.devicePixelRatioF();
        const QRect device(QPoint(int(std::ceil(logical.left() * ratio)), int(std::ceil(logical.top() * ratio))),
                           QPoint(int(std::floor((logical.right() + 1) * ratio)) - 1,
                                  int(std::floor((logical.bottom() + 1) * ratio)) - 1));
        return all.intersected(device);
    }

    // The driven chart against a fresh one in the same state, painted once.
    // Empty when they agree, else what differs.
    static QString compare(Rig &rig)
    {
        DMMChart &chart = *rig.chart;
        QWidget window;
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.resize(WindowWidth, WindowHeight);
        auto *fresh = new DMMChart(&window);
        configure(*fresh, chart.size());
        fresh->move(chart.pos());
        fresh->setVisible(chart.isVisible());
        for (int i = 0; i < rig.values.size(); ++i)
            fresh->addPoint(ChartFixture::point(i, rig.values[i]), 0);
        fresh->takeViewState(chart);

        const QImage expected = rgb(fresh->grab());
        const QImage actual = rgb(chart.grab());
        int count = differing(actual, expected);
        if (count != 0) {
            if (qEnvironmentVariableIsSet("MV_CHART_DUMP")) {
                actual.save(QDir::temp().filePath(QStringLiteral("chart-driven.png")));
                expected.save(QDir::temp().filePath(QStringLiteral("chart-fresh.png")));
            }
            return QStringLiteral("widget grab: %1 pixels differ (zoomed %2, %3 ... %4; fresh %5 ... %6)")
                .arg(count)
                .arg(chart.isZoomed())
                .arg(chart.viewFirstIndex())
                .arg(chart.viewLastIndex())
                .arg(fresh->viewFirstIndex())
                .arg(fresh->viewLastIndex());
        }
        const QImage expectedWindow = rgb(window.grab());
        count = differing(rgb(rig.window.grab()), expectedWindow);
        if (count != 0)
            return QStringLiteral("window grab: %1 pixels differ").arg(count);
        // A mouse move may hide the read-out without asking for a repaint (it
        // goes at the next one): what the window shows after the chart's next.
        chart.update();
        QCoreApplication::processEvents();
        const QImage shown = rgb(rig.window.windowHandle()->screen()->grabWindow(rig.window.winId()));
        const QRect part = shownPart(rig.window, shown.size());
        count = differing(shown.copy(part), expectedWindow.copy(part));
        if (count != 0)
            return QStringLiteral("window shown: %1 pixels differ (%2 x %3 of %4 x %5)").arg(count).arg(part.width()).arg(part.height()).arg(expectedWindow.width()).arg(expectedWindow.height());
        return QString();
    }

    // The chart against the literal rendering of its view, inside the frame:
    // where it shows only the axes and the series of ordinary readings (the
    // reference treats only non-finite values as the chart does).
    static QString compareWithLiteral(Rig &rig)
    {
        DMMChart &chart = *rig.chart;
        const bool ordinary = std::all_of(rig.values.cbegin(), rig.values.cend(),
                                          [](double v) { return !std::isfinite(v) || std::fabs(v) < 1e12; });
        if (!ordinary || !chart.isVisible() || chart.isSelecting() || chart.isIndicatorShown()
            || chart.plotArea().width() <= 0 || chart.plotArea().height() <= 0)
            return QString();
        const QVector<ChartPoint *> points = ChartFixture::points(rig.values);
        const auto cleanup = qScopeGuard([&] { qDeleteAll(points); });
        const ReferenceChart::Settings settings;
        const ReferenceChart::View view = ReferenceChart::rescale(
            points, settings.plotRect(chart.size()), chart.isZoomed(), chart.viewFirstIndex(), chart.viewLastIndex());
        const QImage literal = rgb(ReferenceChart::render(chart.size(), chart.devicePixelRatioF(), settings, points, view));
        const QImage shown = rgb(chart.grab());
        const int frame = int(std::ceil(chart.devicePixelRatioF()));
        const QRect inside = literal.rect().adjusted(frame, frame, -frame - 1, -frame - 1) & shown.rect();
        const int count = differing(shown.copy(inside), literal.copy(inside));
        if (count != 0 && qEnvironmentVariableIsSet("MV_CHART_DUMP")) {
            shown.save(QDir::temp().filePath(QStringLiteral("chart-driven.png")));
            literal.save(QDir::temp().filePath(QStringLiteral("chart-literal.png")));
        }
        return count == 0 ? QString() : QStringLiteral("against the literal rendering: %1 pixels differ").arg(count);
    }

    // Runs the operations on a new rig; the failure of the first comparison
    // that fails, or empty.
    static QString run(const QVector<Op> &ops)
    {
        Rig rig;
        rig.window.show();
        if (!QTest::qWaitForWindowExposed(&rig.window))
            return QStringLiteral("the window was never exposed");
        for (int k = 0; k < ops.size(); ++k) {
            apply(rig, ops[k]);
            if ((k + 1) % CompareEvery == 0 || k + 1 == ops.size()) {
                QString failure = compare(rig);
                if (failure.isEmpty() && k + 1 == ops.size())
                    failure = compareWithLiteral(rig);
                if (!failure.isEmpty())
                    return QStringLiteral("after operation %1: %2").arg(k + 1).arg(failure);
            }
        }
        return QString();
    }

    // Leaves out operations, one at a time and in runs, as long as the rest
    // still fails, for at most a minute.
    static QVector<Op> shrunk(QVector<Op> ops)
    {
        QElapsedTimer spent;
        spent.start();
        for (int chunk = std::max(1, int(ops.size()) / 2); chunk >= 1 && spent.elapsed() < 60000; chunk /= 2) {
            for (int at = 0; at + chunk <= ops.size() && spent.elapsed() < 60000;) {
                QVector<Op> fewer = ops;
                fewer.remove(at, chunk);
                if (!fewer.isEmpty() && !run(fewer).isEmpty())
                    ops = fewer;
                else
                    at += chunk;
            }
        }
        return ops;
    }

    static quint32 firstSeed() { return qEnvironmentVariableIsSet("MV_CHART_SEED") ? quint32(qEnvironmentVariableIntValue("MV_CHART_SEED")) : 1; }

    static qint64 budgetMs()
    {
        return 1000 * (qEnvironmentVariableIsSet("MV_CHART_SECONDS") ? qEnvironmentVariableIntValue("MV_CHART_SECONDS") : 15);
    }

private Q_SLOTS:
    // Most of the time goes to the charts, a tenth to the line painter.
    void incrementalRepaintEqualsOnePaint()
    {
        QElapsedTimer clock;
        clock.start();
        quint32 seed = firstSeed();
        int sequences = 0;
        do {
            QRandomGenerator random(seed);
            QVector<Op> ops;
            for (int k = 0; k < 30; ++k)
                ops << randomOp(random);
            const QString failure = run(ops);
            if (!failure.isEmpty()) {
                const QVector<Op> shortest = shrunk(ops);
                QString steps;
                for (const Op &op : shortest)
                    steps += QStringLiteral("\n  ") + describe(op);
                QFAIL(qPrintable(QStringLiteral("seed %1 at ratio %2: %3; the shortest sequence that fails (%4):%5")
                                     .arg(seed)
                                     .arg(qApp->primaryScreen()->devicePixelRatio())
                                     .arg(failure, run(shortest), steps)));
            }
            ++seed;
            ++sequences;
        } while (clock.elapsed() < budgetMs() * 9 / 10);
        qInfo("%d sequences from seed %u", sequences, firstSeed());
    }

    void linePainterEqualsLiteralRule()
    {
        QElapsedTimer clock;
        clock.start();
        quint32 seed = firstSeed();
        constexpr int Width = 83;
        constexpr int Height = 57;
        const QColor orange(250, 150, 0);
        do {
            QRandomGenerator random(seed);
            const int w = 1 + int(seed % 3);
            QVector<QPolygon> shapes;
            for (int k = 0; k < 8; ++k) {
                QPolygon polyline;
                QPoint p(random.bounded(-3, Width + 3), random.bounded(-3, Height + 3));
                const int style = random.bounded(4); // level runs and drops, zigzags, anything, far apart
                const int count = 1 + random.bounded(40);
                for (int i = 0; i < count; ++i) {
                    polyline << p;
                    switch (style) {
                    case 0:
                        p += i % 2 ? QPoint(random.bounded(2), random.bounded(-50, 51)) : QPoint(1 + random.bounded(4), 0);
                        break;
                    case 1:
                        p = QPoint(p.x() + random.bounded(3), p.y() < Height / 2 ? Height - 1 : 0);
                        break;
                    case 2:
                        p += QPoint(random.bounded(-5, 6), random.bounded(-5, 6));
                        break;
                    default:
                        p = QPoint(random.bounded(-60, Width + 60), random.bounded(-60, Height + 60));
                        break;
                    }
                }
                shapes << polyline;
            }
            QImage expected(Width, Height, QImage::Format_RGB32);
            expected.fill(Qt::white);
            QImage actual = expected;
            for (const QPolygon &shape : qAsConst(shapes)) {
                if (shape.size() >= 2)
                    ReferenceChart::strokeLine(expected, shape, orange, w);
            }
            {
                AliasedLinePainter painter(actual, orange, w);
                for (const QPolygon &shape : qAsConst(shapes))
                    painter.drawPolyline(shape);
            }
            QVERIFY2(differing(expected, actual) == 0, qPrintable(QStringLiteral("seed %1, w = %2").arg(seed).arg(w)));
            ++seed;
        } while (clock.elapsed() < budgetMs() / 10);
    }
};

QTEST_MAIN(TestChartDifferential)
#include "tst_chartdifferential.moc"
