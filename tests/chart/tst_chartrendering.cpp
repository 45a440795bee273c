#include "chartfixture.h"
#include "referencechart.h"

#include <chartpoint.h>
#include <dmmchart.h>

#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <cmath>

// The fast chart against the literal reference: every pixel of the rendered view
// (axes, labels, titles and series) and every indexAt result equal, over a table
// of series, sizes and zooms. The suite runs once per device pixel ratio, which
// QT_SCALE_FACTOR sets for the whole process: the chart's own image comes from
// grab() at the screen's ratio, the reference is painted at the same ratio.
class TestChartRendering : public QObject
{
    Q_OBJECT

private:
    // The ratio that the environment asks for; the test proves it is in force.
    static qreal expectedRatio()
    {
        const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
        return factor.isEmpty() ? 1.0 : factor.toDouble();
    }

    static qreal ratio() { return qApp->primaryScreen()->devicePixelRatio(); }

    static QImage literalImage(const QSize &size, const ReferenceChart::Settings &settings,
                               const QVector<ChartPoint *> &points, const ReferenceChart::View &view)
    {
        return image(ReferenceChart::render(size, ratio(), settings, points, view));
    }

    // Names the first differing pixel, so that a failure says where to look.
    static QString firstDifference(const QImage &a, const QImage &b)
    {
        int count = 0;
        QString first;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    if (count++ == 0)
                        first = QStringLiteral("(%1, %2): %3 vs %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(a.pixel(x, y), 0, 16)
                                    .arg(b.pixel(x, y), 0, 16);
                }
            }
        }
        return QStringLiteral("%1 pixels differ, first at %2").arg(count).arg(first);
    }

    static QImage image(const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

    // The chart with these values at this size and label precision, after
    // these drags (fractions of the plot width, one after the other), against
    // the literal rendering: every pixel and every indexAt result.
    static void compareWithReference(const QVector<double> &values, const QSize &size,
                                     const QVector<QPointF> &zooms, int precision)
    {
        const QVector<ChartPoint *> referencePoints = ChartFixture::points(values);
        const auto cleanup = qScopeGuard([&] { qDeleteAll(referencePoints); });

        DMMChart chart;
        ChartFixture::configure(chart, size);
        chart.setLabelPrecision(precision);
        ChartFixture::fill(chart, values);
        chart.grab();

        ReferenceChart::Settings settings;
        settings.labelPrecision = precision;
        const QRect plot = settings.plotRect(size);
        QCOMPARE(chart.plotArea(), plot);
        ReferenceChart::View view = ReferenceChart::rescale(referencePoints, plot, false, 0, 0);

        for (const QPointF &zoom : zooms) {
            const int startX = int(zoom.x() * plot.width());
            const int endX = int(zoom.y() * plot.width());
            const QPair<int, int> ab = ReferenceChart::zoomRange(view.screenX, startX, endX);
            QVERIFY2(ab.second - ab.first > 0, "the table's zooms cover at least two points");
            ChartFixture::drag(&chart, plot.topLeft() + QPoint(startX, 5), plot.topLeft() + QPoint(endX, 100));
            chart.grab();
            view = ReferenceChart::rescale(referencePoints, plot, true, view.firstIndex + ab.first,
                                           view.firstIndex + ab.second);
            QCOMPARE(chart.viewFirstIndex(), view.firstIndex);
            QCOMPARE(chart.viewLastIndex(), view.lastIndex);
        }

        const QImage fast = image(chart.grab());
        const QImage literal = literalImage(size, settings, referencePoints, view);
        QVERIFY2(fast == literal, qPrintable(firstDifference(fast, literal)));

        for (int x = 0; x <= plot.width(); ++x) {
            if (chart.indexAt(x) != ReferenceChart::indexAt(view.screenX, x))
                QFAIL(qPrintable(QStringLiteral("indexAt(%1): %2, reference %3")
                                     .arg(x)
                                     .arg(chart.indexAt(x))
                                     .arg(ReferenceChart::indexAt(view.screenX, x))));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        DMMChart chart;
        ChartFixture::configure(chart, QSize(400, 300));
        QCOMPARE(chart.devicePixelRatioF(), expectedRatio());
        const QPixmap shown = chart.grab();
        QCOMPARE(shown.devicePixelRatio(), expectedRatio());
        QCOMPARE(shown.size(), QSize(400, 300) * expectedRatio());
    }

    // A framed chart inside a window, at offsets and sizes that put its corners
    // between device pixels: Qt shows it from its rounded top-left to its
    // rounded bottom-right corner, and the frame is whole along those pixels,
    // each edge max(1, floor(ratio)) device pixels of the style's colour with
    // the chart's white right inside it, and no seam outside it.
    void frameWhole_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QSize>("size");
        QTest::newRow("at 0, 0") << QPoint(0, 0) << QSize(400, 300);
        QTest::newRow("odd offset, odd size") << QPoint(7, 5) << QSize(401, 263);
        QTest::newRow("other odd offset") << QPoint(13, 11) << QSize(333, 241);
        QTest::newRow("even offset, odd size") << QPoint(10, 6) << QSize(359, 277);
    }

    void frameWhole()
    {
        QFETCH(QPoint, offset);
        QFETCH(QSize, size);
        QWidget window;
        window.setWindowFlag(Qt::FramelessWindowHint);
        QPalette green = window.palette();
        green.setColor(QPalette::Window, qRgb(10, 200, 10));
        window.setPalette(green);
        window.setAutoFillBackground(true);
        window.resize(size + QSize(offset.x(), offset.y()) * 2);
        auto *chart = new DMMChart(&window);
        chart->setGeometry(QRect(offset, size));
        chart->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        ChartFixture::fill(*chart, ChartFixture::series(QStringLiteral("noisy"), 50));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shown = image(window.grab());

        const qreal r = ratio();
        const auto device = [r](int c) { return int(std::floor(c * r + 0.5)); };
        const int w = std::max(1, int(std::floor(r + 1e-9)));
        const int left = device(offset.x());
        const int top = device(offset.y());
        const int right = device(offset.x() + size.width()) - 1;
        const int bottom = device(offset.y() + size.height()) - 1;
        const QRgb frame = shown.pixel(left, (top + bottom) / 2);
        QVERIFY2(frame != qRgb(255, 255, 255) && frame != qRgb(10, 200, 10), qPrintable(QString::number(frame, 16)));
        const QRgb outside = offset.isNull() ? frame : qRgb(10, 200, 10);
        const auto expect = [&](int x, int y, QRgb colour, const char *what) {
            if (x < 0 || y < 0 || x >= shown.width() || y >= shown.height())
                return true;
            if (shown.pixel(x, y) == colour)
                return true;
            qWarning("%s at (%d, %d): %x, expected %x", what, x, y, shown.pixel(x, y), colour);
            return false;
        };
        // Along the middle of each edge, the rows or columns across it.
        const int midX = (left + right) / 2;
        const int midY = (top + bottom) / 2;
        for (int k = 0; k < w; ++k) {
            QVERIFY(expect(left + k, midY, frame, "left edge"));
            QVERIFY(expect(right - k, midY, frame, "right edge"));
            QVERIFY(expect(midX, top + k, frame, "top edge"));
            QVERIFY(expect(midX, bottom - k, frame, "bottom edge"));
        }
        QVERIFY(expect(left + w, midY, qRgb(255, 255, 255), "inside the left edge"));
        QVERIFY(expect(right - w, midY, qRgb(255, 255, 255), "inside the right edge"));
        QVERIFY(expect(midX, top + w, qRgb(255, 255, 255), "inside the top edge"));
        QVERIFY(expect(midX, bottom - w, qRgb(255, 255, 255), "inside the bottom edge"));
        if (!offset.isNull()) {
            QVERIFY(expect(left - 1, midY, outside, "left of the frame"));
            QVERIFY(expect(right + 1, midY, outside, "right of the frame"));
            QVERIFY(expect(midX, top - 1, outside, "above the frame"));
            QVERIFY(expect(midX, bottom + 1, outside, "below the frame"));
        }
        // Each edge is whole: every pixel along it, corners to corners.
        for (int x = left; x <= right; ++x) {
            QVERIFY(expect(x, top, frame, "top edge"));
            QVERIFY(expect(x, bottom, frame, "bottom edge"));
        }
        for (int y = top; y <= bottom; ++y) {
            QVERIFY(expect(left, y, frame, "left edge"));
            QVERIFY(expect(right, y, frame, "right edge"));
        }
    }

    void sameAsReference_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        // Drags as fractions of the plot width, applied one after the other.
        QTest::addColumn<QVector<QPointF>>("zooms");

        const QVector<QPointF> whole;
        const QVector<QPointF> tenth{{0.42, 0.52}};
        const QVector<QPointF> nested{{0.2, 0.7}, {0.1, 0.35}};
        const QVector<QPointF> narrow{{0.5, 0.53}, {0.2, 0.25}};
        struct Series
        {
            const char *kind;
            int count;
        };
        const Series table[] = {
            {"constant", 5000},  {"rising", 3000}, {"noisy", 40000}, {"negative", 25000}, {"mixed", 60000},
            {"spiky", 200000},   {"gaps", 30000},  {"steps", 9000},  {"noisy", 1},        {"noisy", 2},
            {"mixed", 3},        {"mixed", 7},     {"noisy", 640},   {"mixed", 1300},
        };
        const QSize sizes[] = {QSize(720, 520), QSize(333, 241), QSize(1201, 640)};
        for (const Series &s : table) {
            for (const QSize &size : sizes) {
                // Above ratio 1 the literal rendering strokes every segment as an
                // outline, many times slower: the long series there at the small
                // size only.
                if (expectedRatio() != 1.0 && size != QSize(333, 241) && (s.count > 10000 || size.width() > 1000))
                    continue;
                const QString name = QStringLiteral("%1 %2 @%3x%4").arg(QLatin1String(s.kind)).arg(s.count).arg(size.width()).arg(size.height());
                QTest::newRow(qPrintable(name + QStringLiteral(" whole"))) << QString::fromLatin1(s.kind) << s.count << size << whole;
                if (s.count < 20)
                    continue;
                QTest::newRow(qPrintable(name + QStringLiteral(" tenth"))) << QString::fromLatin1(s.kind) << s.count << size << tenth;
                QTest::newRow(qPrintable(name + QStringLiteral(" nested"))) << QString::fromLatin1(s.kind) << s.count << size << nested;
                if (s.count > 20000)
                    QTest::newRow(qPrintable(name + QStringLiteral(" narrow"))) << QString::fromLatin1(s.kind) << s.count << size << narrow;
            }
        }
    }

    void sameAsReference()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(QVector<QPointF>, zooms);
        compareWithReference(ChartFixture::series(kind, count), size, zooms, 2);
    }

    // The axis labels where their texts change: signs, suffixes, precisions, a
    // single point and a zoom whose x labels start mid-series, across an hour.
    void labelsSameAsReference_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QVector<QPointF>>("zooms");
        const QVector<QPointF> whole;
        QTest::newRow("negative") << QVector<double>{-3.5, -120.0, -40.0, -0.25, -77.0} << 2 << whole;
        QTest::newRow("k up and down") << QVector<double>{2500.0, -4200.0, 900.0, 3100.0} << 2 << whole;
        QTest::newRow("M up and down") << QVector<double>{3.2e6, -1.5e6, 2.0e5, 2.9e6} << 2 << whole;
        QTest::newRow("precision 0") << QVector<double>{12.0, -7.0, 33.0, 5.0} << 0 << whole;
        QTest::newRow("precision 3") << QVector<double>{0.0123, -0.004, 0.0088} << 3 << whole;
        QTest::newRow("precision 3, M") << QVector<double>{4.4e6, -2.0e6} << 3 << whole;
        QTest::newRow("one point") << QVector<double>{-250.0} << 2 << whole;
        // 08:00:00 plus one second a point: the view from about point 3400 on.
        QTest::newRow("zoomed mid-series")
            << ChartFixture::series(QStringLiteral("mixed"), 5000) << 2 << QVector<QPointF>{{0.68, 0.8}};
    }

    void labelsSameAsReference()
    {
        QFETCH(QVector<double>, values);
        QFETCH(int, precision);
        QFETCH(QVector<QPointF>, zooms);
        compareWithReference(values, QSize(720, 520), zooms, precision);
    }

    // Each append shifts the bounds of some pixel columns by a point, and what
    // was found in the others is reused: every image along the way must still be
    // the literal one, also after a clear refills the chart with other values.
    void appendsOneByOneMatchReference_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refill");
        // Reversed, the values keep their extremes and so the scale, while every
        // column holds other points.
        QTest::newRow("spiky, then reversed") << QStringLiteral("spiky") << QStringLiteral("reversed");
        QTest::newRow("steps, then gaps") << QStringLiteral("steps") << QStringLiteral("gaps");
        QTest::newRow("mixed, then spiky") << QStringLiteral("mixed") << QStringLiteral("spiky");
    }

    void appendsOneByOneMatchReference()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refill);
        const QSize size(333, 241);
        const ReferenceChart::Settings settings;
        const QRect plot = settings.plotRect(size);
        DMMChart chart;
        ChartFixture::configure(chart, size);
        QVector<ChartPoint *> reference;
        const auto cleanup = qScopeGuard([&] { qDeleteAll(reference); });

        const int count = 20060;
        const QVector<double> first = ChartFixture::series(kind, count);
        QVector<double> second = first;
        if (refill == QLatin1String("reversed"))
            std::reverse(second.begin(), second.end());
        else
            second = ChartFixture::series(refill, count);
        for (const QVector<double> &all : {first, second}) {
            chart.clearPoints();
            qDeleteAll(reference);
            reference.clear();
            for (int i = 0; i < all.size(); ++i) {
                chart.addPoint(ChartFixture::point(i, all[i]), 0);
                reference << ChartFixture::point(i, all[i]);
                if (i < count - 60 || i % (expectedRatio() == 1.0 ? 3 : 9) != 0)
                    continue;
                const QImage fast = image(chart.grab());
                const QImage literal =
                    literalImage(size, settings, reference, ReferenceChart::rescale(reference, plot, false, 0, 0));
                QVERIFY2(fast == literal, qPrintable(QStringLiteral("%1 points of %2: %3")
                                                         .arg(i + 1)
                                                         .arg(&all == &first ? kind : refill,
                                                              firstDifference(fast, literal))));
            }
        }
    }

    // Painting after every few appends reuses the cached background where its
    // layout is unchanged; the image must still be the literal one, also after a
    // clear refills the chart with points of other times.
    void appendsAndRefillMatchReference()
    {
        const QSize size(720, 520);
        const ReferenceChart::Settings settings;
        const QRect plot = settings.plotRect(size);
        DMMChart chart;
        ChartFixture::configure(chart, size);

        const QVector<double> values = ChartFixture::series(QStringLiteral("noisy"), 3000);
        for (int i = 0; i < values.size(); ++i) {
            chart.addPoint(ChartFixture::point(i, values[i]), 0);
            if (i % 37 == 0)
                chart.grab();
        }
        QVector<ChartPoint *> reference = ChartFixture::points(values);
        QImage literal = literalImage(size, settings, reference, ReferenceChart::rescale(reference, plot, false, 0, 0));
        QImage fast = image(chart.grab());
        QVERIFY2(fast == literal, qPrintable(firstDifference(fast, literal)));
        qDeleteAll(reference);

        // Same values, times an hour later: only the x labels differ.
        chart.clearPoints();
        reference.clear();
        for (int i = 0; i < values.size(); ++i) {
            chart.addPoint(ChartFixture::point(i + 3600, values[i]), 0);
            reference << ChartFixture::point(i + 3600, values[i]);
        }
        literal = literalImage(size, settings, reference, ReferenceChart::rescale(reference, plot, false, 0, 0));
        fast = image(chart.grab());
        QVERIFY2(fast == literal, qPrintable(firstDifference(fast, literal)));
        qDeleteAll(reference);
    }

    void inWindowAtOffset_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("origin") << QPoint(0, 0);
        QTest::newRow("1,1") << QPoint(1, 1);
        QTest::newRow("3,5") << QPoint(3, 5);
        QTest::newRow("7,2") << QPoint(7, 2);
    }

    // Inside a window at an offset, also one that falls between device pixels
    // at this ratio: the window shows the chart's own image one to one from the
    // rounded offset on, within the chart's device area there (each edge
    // rounded on its own, so one column or row more or less than the image),
    // and the chart's white where the image does not reach that far.
    void inWindowAtOffset()
    {
        QFETCH(QPoint, offset);
        const QSize size(333, 241);
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::red);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.resize(size + QSize(20, 20));
        auto *chart = new DMMChart(&window);
        ChartFixture::configure(*chart, size);
        chart->move(offset);
        ChartFixture::fill(*chart, ChartFixture::series(QStringLiteral("spiky"), 500));
        window.show();

        const QImage own = image(chart->grab());
        const QImage shown = image(window.grab());
        const qreal r = ratio();
        const QRect area(QPoint(qRound(offset.x() * r), qRound(offset.y() * r)),
                         QPoint(qRound((offset.x() + size.width()) * r) - 1, qRound((offset.y() + size.height()) * r) - 1));
        QImage expected(shown.size(), QImage::Format_RGB32);
        expected.fill(Qt::red);
        QPainter painter(&expected);
        painter.setClipRect(area);
        painter.fillRect(area, Qt::white);
        painter.drawImage(QRect(area.topLeft(), own.size()), own, own.rect());
        painter.end();
        QVERIFY2(shown == expected, qPrintable(firstDifference(shown, expected)));
    }
};

QTEST_MAIN(TestChartRendering)
#include "tst_chartrendering.moc"
