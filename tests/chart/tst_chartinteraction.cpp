#include "chartfixture.h"
#include "referencechart.h"

#include <chartpoint.h>
#include <dmmchart.h>

#include <QTemporaryDir>
#include <QWindow>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Counts the chart's paints. Its probe, a transparent child widget of one pixel
// in the chart's corner, tells when the window has handled the repaint requests
// made so far: the probe's update is painted in the same pass of the window as
// every update requested before it. Paints of only the probe's pixel, which the
// chart gets beneath its child, are not the chart's own.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(DMMChart &chart) : probe(&chart)
    {
        probe.setGeometry(0, 0, 1, 1);
        probe.show();
        probe.installEventFilter(this);
        chart.installEventFilter(this);
    }

    int paints = 0;

    // Waits, within a bound, until every repaint requested so far was painted.
    bool flush()
    {
        const int before = probePaints;
        probe.update();
        return QTest::qWaitFor([&] { return probePaints > before; }, 5000);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (object == &probe)
                ++probePaints;
            else if (!probe.geometry().contains(static_cast<QPaintEvent *>(event)->region().boundingRect()))
                ++paints;
        }
        return false;
    }

private:
    QWidget probe;
    int probePaints = 0;
};

// The chart's paints from the action's start until the window has handled
// every repaint request made up to the action's end; -1 when it never did.
// Paints of the window system (Wine sends some late) may add to them: only a
// lower bound is a count to check.
int paintsAfter(DMMChart &chart, const std::function<void()> &action)
{
    PaintWatch watch(chart);
    if (!watch.flush())
        return -1;
    watch.paints = 0;
    action();
    return watch.flush() ? watch.paints : -1;
}

// Whether the action asked for a repaint of the chart's window. A repaint
// request is posted to the window as an update request, which is delivered
// here at once, before and after the action: no event is handled in between,
// so nothing else (a late paint of the window system, as Wine sends them) can
// pose as the action's request.
bool repaintRequested(DMMChart &chart, const std::function<void()> &action)
{
    QWidget *window = chart.window();
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    struct Counter : QObject
    {
        int requests = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            requests += event->type() == QEvent::UpdateRequest ? 1 : 0;
            return false;
        }
    } counter;
    window->installEventFilter(&counter);
    action();
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    window->removeEventFilter(&counter);
    return counter.requests > 0;
}

// The pixel of an image of the chart (at the chart's device pixel ratio) at
// the device position of this logical point, round(c * ratio): a line one
// logical pixel wide there covers it at any ratio.
QRgb pixelAt(const QImage &image, const DMMChart &chart, int x, int y)
{
    const qreal ratio = chart.devicePixelRatioF();
    return image.pixel(int(std::floor(x * ratio + 0.5)), int(std::floor(y * ratio + 0.5)));
}

} // namespace

// Read-out indicator, selection and zoom, repaint requests and the image export,
// driven through synthetic mouse events as a user would.
class TestChartInteraction : public QObject
{
    Q_OBJECT

private:
    // 20 points on the 630-pixel plot: xStep 31.5, screenX[k] = trunc(31.5 k + 0.5).
    static void makeTwenty(DMMChart &chart)
    {
        ChartFixture::configure(chart, QSize(720, 520));
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        ChartFixture::fill(chart, ChartFixture::series(QStringLiteral("mixed"), 20));
        chart.grab();
    }

    static QPoint at(const DMMChart &chart, int x, int y = 100) { return chart.plotArea().topLeft() + QPoint(x, y); }

private Q_SLOTS:
    // The device pixel ratio that QT_SCALE_FACTOR asks for is the chart's.
    void initTestCase()
    {
        const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
        DMMChart chart;
        ChartFixture::configure(chart, QSize(400, 300));
        QCOMPARE(chart.devicePixelRatioF(), factor.isEmpty() ? 1.0 : factor.toDouble());
    }

    // Mouse events through the window, as the platform delivers them (in
    // device pixels, which Qt maps to logical ones): at any device pixel ratio
    // the read-out stands on the same point and a drag zooms to the same range
    // as at ratio 1, and the indicator is drawn on that point's device pixels.
    void mouseThroughTheWindow()
    {
        DMMChart chart;
        makeTwenty(chart);
        QWindow *window = chart.windowHandle();
        QVERIFY(window);
        QTest::mouseMove(window, at(chart, 64));
        QTRY_VERIFY(chart.isIndicatorShown());
        QCOMPARE(chart.indicatorPointIndex(), 2);
        const QImage shown = chart.grab().toImage();
        QCOMPARE(shown.size(), chart.size() * chart.devicePixelRatioF());
        QCOMPARE(pixelAt(shown, chart, chart.plotArea().left() + 63, chart.plotArea().top() + 1), qRgb(0, 100, 250));
        QVERIFY(pixelAt(shown, chart, chart.plotArea().left() + 66, chart.plotArea().top() + 1) != qRgb(0, 100, 250));

        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(chart, 80, 20));
        QTest::mouseMove(window, at(chart, 330, 200));
        QTRY_VERIFY(chart.isSelecting());
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(chart, 330, 200));
        QTRY_VERIFY(!chart.isSelecting());
        chart.grab();
        QVERIFY(chart.isZoomed());
        QCOMPARE(chart.viewFirstIndex(), 3);
        QCOMPARE(chart.viewLastIndex(), 10);
    }

    // The read-out line is one logical pixel wide: max(1, floor(ratio)) device
    // pixels, on every row of the plot area.
    void readoutLineWidth()
    {
        DMMChart chart;
        makeTwenty(chart);
        const QImage before = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ChartFixture::move(&chart, at(chart, 64));
        QVERIFY(chart.isIndicatorShown());
        const QImage shown = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int w = ReferenceChart::lineWidth(chart.devicePixelRatioF());
        const qreal ratio = chart.devicePixelRatioF();
        for (int y = chart.plotArea().top(); y <= chart.plotArea().bottom(); y += 7) {
            const int row = ReferenceChart::device(y, ratio);
            QVector<int> columns;
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, row) == qRgb(0, 100, 250) && before.pixel(x, row) != qRgb(0, 100, 250))
                    columns << x;
            }
            QVERIFY2(columns.size() == w && columns.last() - columns.first() == w - 1,
                     qPrintable(QStringLiteral("row %1: %2 pixels").arg(row).arg(columns.size())));
        }
    }

    // The selection rectangle is dotted, w on and 2w off, not dashed: exactly
    // the literal rule's dots over what the chart showed before, in every
    // direction of the drag.
    void selectionRectangleDotted_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("right and down") << QPoint(81, 23) << QPoint(330, 200);
        QTest::newRow("left and up") << QPoint(330, 200) << QPoint(81, 23);
        QTest::newRow("left and down") << QPoint(300, 31) << QPoint(47, 180);
    }

    void selectionRectangleDotted()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        DMMChart chart;
        makeTwenty(chart);
        const QImage before = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected = before;
        ChartFixture::press(&chart, at(chart, from.x(), from.y()));
        ChartFixture::move(&chart, at(chart, to.x(), to.y()), Qt::LeftButton);
        QVERIFY(chart.isSelecting());
        const QImage shown = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = chart.devicePixelRatioF();
        const int w = ReferenceChart::lineWidth(ratio);
        const auto device = [&](const QPoint &p) { return ReferenceChart::device(chart.plotArea().topLeft() + p, ratio); };
        const QPolygon corners(QVector<QPoint>{device(from), device(QPoint(to.x(), from.y())), device(to),
                                               device(QPoint(from.x(), to.y()))});
        ReferenceChart::dottedPolygon(expected, corners, Qt::black, w);
        QCOMPARE(shown, expected);
        // Along the top side between its corners, no run of new black pixels
        // longer than a dot.
        int run = 0;
        int longest = 0;
        const int row = std::min(corners[0].y(), corners[2].y());
        for (int x = std::min(corners[0].x(), corners[2].x()) + w; x < std::max(corners[0].x(), corners[2].x()) - w; ++x) {
            run = shown.pixel(x, row) == qRgb(0, 0, 0) && before.pixel(x, row) != qRgb(0, 0, 0) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        QCOMPARE(longest, w);
    }

    void newChart()
    {
        DMMChart chart;
        ChartFixture::configure(chart, QSize(720, 520));
        QVERIFY(!chart.hasData());
        chart.grab();
        QCOMPARE(chart.viewFirstIndex(), 0);
        QCOMPARE(chart.viewLastIndex(), -1);
        QCOMPARE(chart.indexAt(100), -1);

        // Moves and presses over an empty chart change nothing.
        ChartFixture::move(&chart, at(chart, 100));
        QVERIFY(!chart.isIndicatorShown());
        QVERIFY(!chart.indicatorHideTimer()->isActive());
        ChartFixture::press(&chart, at(chart, 100));
        QVERIFY(!chart.isSelecting());
    }

    void indicator()
    {
        DMMChart chart;
        makeTwenty(chart);

        ChartFixture::move(&chart, at(chart, 64));
        QVERIFY(chart.isIndicatorShown());
        QCOMPARE(chart.indicatorPointIndex(), 2);
        QVERIFY(chart.indicatorHideTimer()->isActive());
        QCOMPARE(chart.indicatorHideTimer()->interval(), 3000);
        QVERIFY(chart.indicatorHideTimer()->isSingleShot());

        // The indicator line is drawn at screenX of that point, in the indicator colour.
        const QImage shown = chart.grab().toImage();
        QCOMPARE(pixelAt(shown, chart, chart.plotArea().left() + 63, chart.plotArea().top() + 1), qRgb(0, 100, 250));

        // Within the same point: hidden from the next paint on, the timer untouched.
        ChartFixture::move(&chart, at(chart, 66));
        QVERIFY(!chart.isIndicatorShown());
        QVERIFY(chart.indicatorHideTimer()->isActive());
        QCOMPARE(chart.indicatorPointIndex(), 2);

        // A neighbouring point shows it again and restarts the timer.
        ChartFixture::move(&chart, at(chart, 95));
        QVERIFY(chart.isIndicatorShown());
        QCOMPARE(chart.indicatorPointIndex(), 3);
        QVERIFY(chart.indicatorHideTimer()->remainingTime() > 2500);

        // Outside the plot area the mouse maps to the first and the last point.
        ChartFixture::move(&chart, QPoint(2, 100));
        QCOMPARE(chart.indicatorPointIndex(), 0);
        ChartFixture::move(&chart, QPoint(715, 100));
        QCOMPARE(chart.indicatorPointIndex(), 19);

        // The timer hides it and asks for a repaint.
        const int paints = paintsAfter(chart, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!chart.isIndicatorShown(), 5000);
        });
        QVERIFY(paints >= 1);
        const QImage hidden = chart.grab().toImage();
        QVERIFY(pixelAt(hidden, chart, chart.plotArea().left() + 598, chart.plotArea().top() + 1) != qRgb(0, 100, 250));
    }

    void halfwayTakesTheLeftPoint()
    {
        DMMChart chart;
        ChartFixture::configure(chart, QSize(720, 520));
        ChartFixture::fill(chart, {1.0, 2.0, 3.0}); // screenX 0, 210, 420
        chart.grab();
        QCOMPARE(chart.indexAt(105), 0);
        QCOMPARE(chart.indexAt(106), 1);
        QCOMPARE(chart.indexAt(315), 1);
    }

    void pressHidesAndSelects_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("selects");
        QTest::newRow("left") << int(Qt::LeftButton) << true;
        QTest::newRow("right") << int(Qt::RightButton) << false;
        QTest::newRow("middle") << int(Qt::MiddleButton) << false;
    }

    void pressHidesAndSelects()
    {
        QFETCH(int, button);
        QFETCH(bool, selects);
        DMMChart chart;
        makeTwenty(chart);
        ChartFixture::move(&chart, at(chart, 64));
        QVERIFY(chart.isIndicatorShown());

        ChartFixture::press(&chart, at(chart, 64), Qt::MouseButton(button));
        QCOMPARE(chart.isSelecting(), selects);
        QCOMPARE(chart.isIndicatorShown(), !selects);
        QCOMPARE(chart.indicatorPointIndex(), selects ? -1 : 2);
    }

    // Drags in plot offsets on the 20-point view and the view they leave.
    void zoom_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("zoomed");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("between 2|3 and 10|11") << QPoint(80, 20) << QPoint(330, 200) << true << 3 << 10;
        QTest::newRow("from point 0 to before 2") << QPoint(0, 20) << QPoint(60, 200) << true << 0 << 1;
        QTest::newRow("from point 1 to before 2") << QPoint(31, 20) << QPoint(60, 200) << false << 0 << 19;
        QTest::newRow("to the left") << QPoint(330, 20) << QPoint(80, 200) << false << 0 << 19;
        QTest::newRow("upward") << QPoint(80, 200) << QPoint(330, 20) << false << 0 << 19;
        QTest::newRow("beyond the right edge") << QPoint(500, 20) << QPoint(900, 200) << true << 16 << 19;
    }

    void zoom()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        DMMChart chart;
        makeTwenty(chart);
        ChartFixture::drag(&chart, at(chart, from.x(), from.y()), at(chart, to.x(), to.y()));
        QVERIFY(!chart.isSelecting());
        chart.grab();
        QTEST(chart.isZoomed(), "zoomed");
        QTEST(chart.viewFirstIndex(), "first");
        QTEST(chart.viewLastIndex(), "last");
    }

    void zoomNarrowsAndLeaves()
    {
        DMMChart chart;
        makeTwenty(chart);
        ChartFixture::drag(&chart, at(chart, 80, 20), at(chart, 330, 200));
        chart.grab();
        QCOMPARE(chart.viewLastIndex(), 10);

        // Inside the zoom (8 points, xStep 78.75) the selection is view-relative.
        ChartFixture::drag(&chart, at(chart, 100, 20), at(chart, 400, 200));
        chart.grab();
        QVERIFY(chart.isZoomed());
        QCOMPARE(chart.viewFirstIndex(), 3 + 2);
        QCOMPARE(chart.viewLastIndex(), 3 + 5);

        // While zoomed new points neither repaint nor move the view.
        QVERIFY(!repaintRequested(chart, [&] { chart.addPoint(ChartFixture::point(20, 4.0), 0); }));
        chart.grab();
        QCOMPARE(chart.viewLastIndex(), 8);

        // A plain click leaves the zoom: the press resets the end corner.
        ChartFixture::press(&chart, at(chart, 50));
        ChartFixture::release(&chart, at(chart, 50));
        chart.grab();
        QVERIFY(!chart.isZoomed());
        QCOMPARE(chart.viewLastIndex(), 20);
    }

    // A second drag before the first one's repaint measures against the older
    // view's screen positions, which reach past the points of the new one: the
    // view still ends at the last point.
    void zoomBeforeRepaintStaysInsideThePoints()
    {
        DMMChart chart;
        makeTwenty(chart);
        ChartFixture::drag(&chart, at(chart, 320, 20), at(chart, 500, 200));
        QCOMPARE(chart.viewFirstIndex(), 11);
        QCOMPARE(chart.viewLastIndex(), 15);
        ChartFixture::drag(&chart, at(chart, 400, 20), at(chart, 620, 200));
        QVERIFY(chart.isZoomed());
        QVERIFY(chart.viewFirstIndex() <= chart.viewLastIndex());
        QVERIFY(chart.viewLastIndex() <= 19);
        chart.grab();
        QVERIFY(chart.viewLastIndex() <= 19);
    }

    void pointsDuringSelectionWait()
    {
        DMMChart chart;
        makeTwenty(chart);
        ChartFixture::press(&chart, at(chart, 80));
        ChartFixture::move(&chart, at(chart, 200, 150), Qt::LeftButton);
        QVERIFY(!repaintRequested(chart, [&] { chart.addPoint(ChartFixture::point(20, 4.0), 0); }));
        chart.grab();
        QCOMPARE(chart.viewLastIndex(), 19);
        // The selection rectangle is drawn dotted from the press to the mouse.
        const QImage selecting = chart.grab().toImage();
        const QRect plot = chart.plotArea();
        bool dotted = false;
        for (int x = plot.left() + 81; x < plot.left() + 200; ++x)
            dotted = dotted || pixelAt(selecting, chart, x, plot.top() + 150) == qRgb(0, 0, 0);
        QVERIFY(dotted);

        ChartFixture::release(&chart, at(chart, 200, 150));
        QVERIFY(chart.isZoomed());
        ChartFixture::drag(&chart, at(chart, 300, 150), at(chart, 10, 20));
        chart.grab();
        QVERIFY(!chart.isZoomed());
        QCOMPARE(chart.viewLastIndex(), 20);
    }

    void repaintRequests()
    {
        DMMChart chart;
        makeTwenty(chart);
        QVERIFY(paintsAfter(chart, [&] { chart.addPoint(ChartFixture::point(20, 1.0), 0); }) >= 1);
        QVERIFY(!repaintRequested(chart, [&] { chart.setXAxisTitle(QStringLiteral("Time")); }));
        QVERIFY(!repaintRequested(chart, [&] { chart.setYAxisTitle(QStringLiteral("Value(M)")); }));
        QVERIFY(paintsAfter(chart, [&] { chart.setYAxisTitle(QStringLiteral("Value(V)")); }) >= 1);
        QVERIFY(!repaintRequested(chart, [&] { chart.setBottomMargin(60); }));
        QVERIFY(!repaintRequested(chart, [&] { chart.setLabelPrecision(3); }));
        QVERIFY(paintsAfter(chart, [&] { chart.setLeftMargin(80); }) >= 1);
        // The request itself is seen where there is one.
        QVERIFY(repaintRequested(chart, [&] { chart.addPoint(ChartFixture::point(21, 2.0), 0); }));
    }

    void clearing()
    {
        DMMChart chart;
        DMMChart other;
        makeTwenty(chart);
        makeTwenty(other);
        ChartFixture::drag(&chart, at(chart, 80, 20), at(chart, 330, 200));
        chart.grab();
        QVERIFY(chart.isZoomed());

        chart.clearPoints();
        QVERIFY(!chart.hasData());
        QVERIFY(!chart.isZoomed());
        const QImage empty = chart.grab().toImage();
        QCOMPARE(chart.viewLastIndex(), -1);
        QCOMPARE(chart.currentScale().yMax, 1.1);
        QCOMPARE(pixelAt(empty, chart, chart.plotArea().left() - 3, chart.currentScale().zeroLineY), qRgb(0, 0, 0));
        QVERIFY(other.hasData());

        // New points after the clear are drawn as a fresh series.
        chart.addPoint(ChartFixture::point(0, 3.0), 0);
        chart.grab();
        QCOMPARE(chart.viewLastIndex(), 0);
    }

    void nonFiniteValues()
    {
        DMMChart chart;
        ChartFixture::configure(chart, QSize(720, 520));
        ChartFixture::fill(chart, {5.0, std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                                   2.0});
        chart.grab();
        const ChartScale &s = chart.currentScale();
        QCOMPARE(s.yMax, 5.5);
        QCOMPARE(s.yMin, -1.1);
        QVERIFY(s.yTickCountUp > 0);
    }

    void tinyWidget_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrower than the margins") << QSize(60, 300);
        QTest::newRow("lower than the margins") << QSize(400, 70);
        QTest::newRow("exactly the margins") << QSize(90, 90);
    }

    void tinyWidget()
    {
        QFETCH(QSize, size);
        DMMChart chart;
        ChartFixture::configure(chart, size);
        ChartFixture::fill(chart, ChartFixture::series(QStringLiteral("noisy"), 500));
        const QImage image = chart.grab().toImage();
        QCOMPARE(image.size(), size * chart.devicePixelRatioF());
        QCOMPARE(chart.currentScale().xTickCount, 0);
        QCOMPARE(chart.currentScale().yTickCountUp, 0);
        ChartFixture::move(&chart, QPoint(size.width() / 2, size.height() / 2));
        ChartFixture::drag(&chart, QPoint(1, 1), QPoint(size.width() - 1, size.height() - 1));
        chart.grab();
    }

    // The exported JPEG shows what the widget shows, indicator included, without
    // the frame.
    void exportedImage()
    {
        DMMChart chart;
        chart.setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        QTemporaryDir dir;
        QVERIFY(!chart.saveImage(dir.filePath(QStringLiteral("never-painted.jpg"))));

        makeTwenty(chart);
        ChartFixture::move(&chart, at(chart, 300));
        QVERIFY(chart.isIndicatorShown());
        const QImage widget = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);

        const QString jpeg = dir.filePath(QStringLiteral("chart.jpg"));
        QVERIFY(chart.saveImage(jpeg));
        const QImage exported = QImage(jpeg).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(exported.size(), widget.size());

        // Away from the frame the decoded JPEG stays within its tolerance of the widget.
        qint64 total = 0;
        int pixels = 0;
        int far = 0;
        for (int y = 2; y < widget.height() - 2; ++y) {
            for (int x = 2; x < widget.width() - 2; ++x) {
                const QRgb a = widget.pixel(x, y);
                const QRgb b = exported.pixel(x, y);
                const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                total += d;
                far += d > 120 ? 1 : 0;
                ++pixels;
            }
        }
        QVERIFY2(total / double(pixels) < 6.0, qPrintable(QString::number(total / double(pixels))));
        QVERIFY2(far < pixels / 50, qPrintable(QString::number(far)));
        // The indicator line (at point 10, screenX 315) is in the export: dark
        // and blue, as far as the JPEG's colour subsampling of a 1-pixel line
        // leaves it.
        const QRgb line = pixelAt(exported, chart, chart.plotArea().left() + 315, chart.plotArea().top() + 200);
        QVERIFY2(qBlue(line) > qRed(line) + 60 && qGray(line) < 160, qPrintable(QString::number(line, 16)));

        // The frame is the widget's, not the image's: the image's border is white.
        QCOMPARE(widget.pixel(0, widget.height() / 2) == qRgb(255, 255, 255), false);
        QVERIFY(qRed(exported.pixel(0, widget.height() / 2)) > 200);

        QVERIFY(!chart.saveImage(dir.filePath(QStringLiteral("chart.unknownformat"))));
        QVERIFY(!chart.saveImage(dir.filePath(QStringLiteral("missing/folder/chart.jpg"))));
    }
};

QTEST_MAIN(TestChartInteraction)
#include "tst_chartinteraction.moc"
