#include "chartfixture.h"
#include "referencechart.h"

#include <chartscale.h>
#include <dmmchart.h>
#include <minmaxpyramid.h>
#include <polylinedecimation.h>

#include <QtTest>

#include <cmath>
#include <limits>

using ColumnRanges = QVector<QPair<int, int>>;

// The chart's pure maths: tick layout and labels, the direct tick searches, the
// min/max pyramid and the index lookups, each against the plain definition.
class TestChartScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The worked examples on a 630 x 430 plot area with label precision 2.
    void workedExamples_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<double>("yMin");
        QTest::addColumn<double>("yMax");
        QTest::addColumn<double>("yTickStep");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        QTest::addColumn<double>("xStep");
        QTest::addColumn<int>("pointsPerXTick");
        QTest::addColumn<double>("xTickSpacing");
        QTest::addColumn<int>("xTicks");
        QTest::addColumn<QStringList>("upLabels");
        QTest::addColumn<QString>("lowestLabel");

        QTest::newRow("empty") << QVector<double>{} << -1.1 << 1.1 << 0.0 << 0 << 0 << 0.0 << 0 << 0.0 << 0
                               << QStringList{QStringLiteral("0.00")} << QStringLiteral("0.00");
        QTest::newRow("500 1000 2500")
            << QVector<double>{500, 1000, 2500} << -1.1 << 2750.0 << 200.0 << 13 << 0 << 210.0 << 1 << 210.0 << 3
            << QStringList{"0.00",  "200.00", "400.00", "600.00", "800.00", "1.00k", "1.20k",
                           "1.40k", "1.60k",  "1.80k",  "2.00k",  "2.20k",  "2.40k", "2.60k"}
            << QStringLiteral("0.00");
        QTest::newRow("1.2 1.3") << QVector<double>{1.2, 1.3} << -1.1 << 1.43 << 0.2 << 7 << 5 << 315.0 << 1
                                 << 315.0 << 2
                                 << QStringList{"0.00", "0.20", "0.40", "0.60", "0.80", "1.00", "1.20", "1.40"}
                                 << QStringLiteral("-1.00");
        QTest::newRow("5000 4000") << QVector<double>{5000, 4000} << -1.1 << 5500.0 << 400.0 << 13 << 0 << 315.0
                                   << 1 << 315.0 << 2
                                   << QStringList{"0.00",  "400.00", "800.00", "1.20k", "1.60k",
                                                  "2.00k", "2.40k",  "2.80k",  "3.20k", "3.60k",
                                                  "4.00k", "4.40k",  "4.80k",  "5.20k"}
                                   << QStringLiteral("0.00");
        // The symmetric range of the examples without larger values: 0.1 gives
        // 19.5 pixels, so the step is 0.2, five ticks each way.
        const QStringList symmetric{"0.00", "0.20", "0.40", "0.60", "0.80", "1.00"};
        QTest::newRow("1000 points") << QVector<double>(1000, 1.0) << -1.1 << 1.1 << 0.2 << 5 << 5 << 0.63
                                     << 150 << 94.5 << 6 << symmetric << QStringLiteral("-1.00");
        QTest::newRow("one point") << QVector<double>{0.5} << -1.1 << 1.1 << 0.2 << 5 << 5 << 630.0 << 1
                                   << 630.0 << 1 << symmetric << QStringLiteral("-1.00");
    }

    void workedExamples()
    {
        QFETCH(QVector<double>, values);
        DMMChart chart;
        ChartFixture::configure(chart, QSize(720, 520));
        ChartFixture::fill(chart, values);
        const QImage image = chart.grab().toImage();
        const QRect plot = chart.plotArea();
        QCOMPARE(plot.size(), QSize(630, 430));

        const ChartScale &s = chart.currentScale();
        QTEST(s.yMin, "yMin");
        QTEST(s.yMax, "yMax");
        QTEST(s.yTickStep, "yTickStep");
        QTEST(s.yTickCountUp, "up");
        QTEST(s.yTickCountDown, "down");
        QTEST(s.xStep, "xStep");
        QTEST(s.pointsPerXTick, "pointsPerXTick");
        QTEST(s.xTickSpacing, "xTickSpacing");
        QTEST(s.xTickCount, "xTicks");

        QStringList upLabels;
        for (int l = 0; l <= s.yTickCountUp; ++l)
            upLabels << ChartMath::tickLabel(l * s.yTickStep, 2, false);
        QTEST(upLabels, "upLabels");
        QTEST(ChartMath::tickLabel(s.yTickCountDown * s.yTickStep, 2, true), "lowestLabel");

        // The axis lines and the zero tick are drawn; the zero line sits where the
        // scale puts it (T + 215 for the symmetric range).
        if (values.isEmpty())
            QCOMPARE(s.zeroLineY, plot.top() + 215);
        const QRgb black = qRgb(0, 0, 0);
        QCOMPARE(image.pixel(plot.left() - 1, plot.top() + 100), black);
        QCOMPARE(image.pixel(plot.left() + 100, plot.bottom() + 1), black);
        QCOMPARE(image.pixel(plot.left() - 3, s.zeroLineY), black);
        // The first x tick stands at the left edge of the plot.
        QCOMPARE(image.pixel(plot.left(), plot.bottom() + 3), values.isEmpty() ? qRgb(255, 255, 255) : black);
    }

    void tickLabels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("downward");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("below 1000") << 999.5 << false << 2 << "999.50";
        QTest::newRow("1000 is k") << 1000.0 << false << 2 << "1.00k";
        QTest::newRow("just below a million") << 999999.0 << false << 1 << "1000.0k";
        QTest::newRow("a million is M") << 1e6 << false << 2 << "1.00M";
        QTest::newRow("downward k") << 1200.0 << true << 2 << "-1.20k";
        QTest::newRow("downward M") << 2.4e6 << true << 0 << "-2M";
        QTest::newRow("small") << 0.00001 << false << 5 << "0.00001";
    }

    void tickLabels()
    {
        QFETCH(double, value);
        QFETCH(bool, downward);
        QFETCH(int, precision);
        QTEST(ChartMath::tickLabel(value, precision, downward), "text");
    }

    // The direct multiple-of-50 fallbacks give what stepping gives, over a sweep
    // of scales wide enough to reach far into the fallbacks.
    void tickSearchesMatchStepping()
    {
        for (double e = -7.0; e <= 3.0; e += 0.0137) {
            const double step = std::pow(10.0, e);
            QCOMPARE(ChartMath::chooseXTickInterval(step, 80), ReferenceChart::chooseXTickInterval(step, 80));
            QCOMPARE(ChartMath::chooseYTickStep(step, 30), ReferenceChart::chooseYTickStep(step, 30));
        }
        // Exact hits on a boundary of the fallback.
        QCOMPARE(ChartMath::chooseXTickInterval(80.0 / 150, 80), 150);
        QCOMPARE(ChartMath::chooseYTickStep(30.0 / 250, 30), 250.0);
        // A scale that can never reach the spacing ends at once.
        QCOMPARE(ChartMath::chooseXTickInterval(0.0, 80), 0);
        QCOMPARE(ChartMath::chooseYTickStep(-1.0, 30), 0.0);
        QCOMPARE(ChartMath::chooseYTickStep(std::numeric_limits<double>::quiet_NaN(), 30), 0.0);
    }

    // A plot area without width or height, and a range beyond the doubles' reach,
    // give no ticks and a finite scale instead of an endless search.
    void degenerateRanges()
    {
        ChartScale s;
        ChartMath::applyRange(s, QRect(60, 40, -30, 100), -1, 5, 10, true);
        QCOMPARE(s.xTickCount, 0);
        QCOMPARE(s.yTickCountUp, 0);
        ChartMath::applyRange(s, QRect(60, 40, 300, 0), -1, 5, 10, true);
        QCOMPARE(s.yTickCountDown, 0);

        const double huge = std::numeric_limits<double>::max();
        ChartMath::applyRange(s, QRect(60, 40, 630, 430), -huge, huge, 10, true);
        QVERIFY(std::isfinite(s.yMax));
        QVERIFY(std::isfinite(s.yMin));
        QCOMPARE(s.yTickCountUp, 0);
    }

    void pyramid_data()
    {
        QTest::addColumn<int>("count");
        for (int count : {0, 1, 15, 16, 17, 33, 1000, 4099})
            QTest::newRow(qPrintable(QString::number(count))) << count;
    }

    // Extremes and searches over every kind of range agree with a plain scan.
    void pyramid()
    {
        QFETCH(int, count);
        const QVector<double> values = ChartFixture::series(QStringLiteral("gaps"), count);
        MinMaxPyramid pyramid;
        for (double v : values)
            pyramid.append(v);
        QCOMPARE(pyramid.size(), count);

        // Searches are made over finite values.
        const QVector<double> finite = ChartFixture::series(QStringLiteral("noisy"), count);
        MinMaxPyramid finitePyramid;
        for (double v : finite)
            finitePyramid.append(v);

        QRandomGenerator random(7);
        for (int trial = 0; count > 0 && trial < 400; ++trial) {
            const int a = count ? int(random.bounded(count)) : 0;
            const int b = count ? int(random.bounded(count)) : -1;
            const int first = std::min(a, b);
            const int last = std::max(a, b);

            double lo = std::numeric_limits<double>::infinity();
            double hi = -lo;
            for (int i = first; i <= last; ++i) {
                if (std::isfinite(values[i])) {
                    lo = std::min(lo, values[i]);
                    hi = std::max(hi, values[i]);
                }
            }
            const MinMaxPyramid::Extremes extremes = pyramid.range(first, last);
            QCOMPARE(extremes.any, lo <= hi);
            if (extremes.any) {
                QCOMPARE(extremes.min, lo);
                QCOMPARE(extremes.max, hi);
            }

            // A threshold test is exact on the ends of a range, as the search needs.
            const double threshold = 30.0 + 40.0 * random.generateDouble();
            const auto above = [threshold](double, double max) { return max > threshold; };
            int expectFirst = -1;
            int expectLast = -1;
            for (int i = first; i <= last; ++i) {
                if (finite[i] > threshold) {
                    if (expectFirst < 0)
                        expectFirst = i;
                    expectLast = i;
                }
            }
            QCOMPARE(finitePyramid.findFirst(first, last, above), expectFirst);
            QCOMPARE(finitePyramid.findLast(first, last, above), expectLast);
        }
        QCOMPARE(int(pyramid.nonFiniteIndices().size()),
                 int(std::count_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); })));
        pyramid.clear();
        QCOMPARE(pyramid.range(0, count).any, false);
    }

    // indexAt and the zoom selection from the formula equal the plain scans of the
    // stored screenX list, including ties and views denser than the plot.
    void lookupsMatchScans_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        for (int count : {1, 2, 3, 20, 629, 630, 631, 5000})
            QTest::newRow(qPrintable(QStringLiteral("%1 on 630").arg(count))) << count << 630;
        QTest::newRow("zero width") << 10 << 0;
    }

    void lookupsMatchScans()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        const double xStep = width / double(count);
        QVector<int> screenX;
        for (int k = 0; k < count; ++k)
            screenX << int(k * xStep + 0.5);
        for (int x = 0; x <= width; ++x)
            QCOMPARE(ChartMath::indexAt(x, count, xStep), ReferenceChart::indexAt(screenX, x));
        QCOMPARE(ChartMath::indexAt(5, 0, 0.0), -1);
        for (int start = 0; start <= width; start += 7) {
            for (int end = start + 1; end <= width; end += 11) {
                QCOMPARE(ChartMath::zoomRange(start, end, count, xStep), ReferenceChart::zoomRange(screenX, start, end));
            }
        }
    }

    // What a repaint paints again: around each column whose vertices, polyline
    // ends or vertical line changed, from the column before to the column
    // after, widened by the pen's reach (its width and a pixel).
    void changedColumns_data()
    {
        QTest::addColumn<QVector<QPolygon>>("before");
        QTest::addColumn<QVector<QPolygon>>("now");
        QTest::addColumn<int>("penWidth");
        QTest::addColumn<ColumnRanges>("ranges");
        const auto polyline = [](std::initializer_list<QPoint> points) { return QPolygon(QVector<QPoint>(points)); };
        const QPolygon sparse = polyline({{10, 50}, {40, 60}, {50, 70}, {60, 65}, {90, 55}});
        QPolygon lower = sparse;
        lower[2] = QPoint(50, 72);
        QPolygon moved = sparse;
        moved[2] = QPoint(52, 70);
        QPolygon lastLower = sparse;
        lastLower[4] = QPoint(90, 56);
        const QVector<QPolygon> broken{polyline({{10, 50}, {40, 60}, {50, 70}}), polyline({{60, 65}, {90, 55}})};
        QTest::newRow("unchanged") << QVector<QPolygon>{sparse} << QVector<QPolygon>{sparse} << 1 << ColumnRanges{};
        QTest::newRow("a vertex lower, 1-pixel pen")
            << QVector<QPolygon>{sparse} << QVector<QPolygon>{lower} << 1 << ColumnRanges{{38, 63}};
        QTest::newRow("a vertex lower, 2-pixel pen")
            << QVector<QPolygon>{sparse} << QVector<QPolygon>{lower} << 2 << ColumnRanges{{37, 64}};
        QTest::newRow("a vertex to another column")
            << QVector<QPolygon>{sparse} << QVector<QPolygon>{moved} << 1 << ColumnRanges{{38, 63}};
        QTest::newRow("broken in two at a vertex") << QVector<QPolygon>{sparse} << broken << 1 << ColumnRanges{{38, 92}};
        QTest::newRow("the last vertex, at the image's edge")
            << QVector<QPolygon>{sparse} << QVector<QPolygon>{lastLower} << 1 << ColumnRanges{{58, 92}};
    }

    void changedColumns()
    {
        QFETCH(QVector<QPolygon>, before);
        QFETCH(QVector<QPolygon>, now);
        QFETCH(int, penWidth);
        QFETCH(ColumnRanges, ranges);
        std::vector<DecimatedSeries> a(1);
        std::vector<DecimatedSeries> b(1);
        a[0].polylines = before;
        b[0].polylines = now;
        QCOMPARE(::changedColumns(a, b, penWidth, 92), ranges);
    }
};

QTEST_MAIN(TestChartScale)
#include "tst_chartscale.moc"
