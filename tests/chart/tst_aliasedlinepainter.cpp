/*
 * Paints the same shapes twice into equally sized white images, once through QPainter or the
 * ReferenceChart functions and once through AliasedLinePainter or the dotted-line functions, and
 * requires that not one pixel differs. Qt Test runs a test slot once for each row its _data slot
 * adds, and the row's values steer the shape generators. The shapes come from generators seeded
 * with small fixed numbers, so the seed named in a failure message is enough to build the failing
 * shapes again. The dotted-line slot builds its own random points, and the last slot uses fixed
 * polygons for the closed and degenerate cases.
 */
#include <aliasedlinepainter.h>
#include <devicelines.h>
#include <referencechart.h>

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

// The direct line painter against QPainter itself: the same pixels for
// polylines and line lists of every kind of step, also at and beyond the
// image's edges and on the formats it leaves to QPainter. Wider lines and the
// dotted lines against the literal rule of the reference chart.
class TestAliasedLinePainter : public QObject
{
    Q_OBJECT

private:
    // Valid pixels are x = 0 ... 96 and y = 0 ... 60. The odd width also matters for the 24-bit
    // format: QImage aligns rows to 4 bytes, so a row of 97 * 3 = 291 bytes takes 292, and
    // stepping by width alone would drift.
    static constexpr int Width = 97;
    static constexpr int Height = 61;

    // Polylines whose steps are drawn from -reach ... reach, mostly inside the
    // image, some vertices up to `overshoot` pixels outside it.
    static QVector<QPolygon> polylines(quint32 seed, int reachX, int reachY, int overshoot)
    {
        // A random walk: the first vertex lies inside the image and each later one is a step away
        // from the last. The generator's upper bound is exclusive, hence the + 1; a reach of 0
        // gives bounded(0, 1), which is 0, so the walk then stays in one column or row.
        QRandomGenerator random(seed);
        QVector<QPolygon> result;
        for (int k = 0; k < 40; ++k) {
            QPolygon polyline;
            QPoint p(random.bounded(Width), random.bounded(Height));
            const int count = 2 + random.bounded(60);
            for (int i = 0; i < count; ++i) {
                polyline << p;
                p += QPoint(random.bounded(-reachX, reachX + 1), random.bounded(-reachY, reachY + 1));
                // Clamping after the step keeps the walk near the image and may shorten a step or
                // repeat a vertex. With overshoot 1, x stays within -1 ... 97 and y within -1 ...
                // 61.
                p.setX(qBound(-overshoot, p.x(), Width - 1 + overshoot));
                p.setY(qBound(-overshoot, p.y(), Height - 1 + overshoot));
            }
            result << polyline;
        }
        return result;
    }

    // Level runs of a few columns, each followed by a drop or a rise, and full
    // height zigzags, columns apart and neighbouring.
    static QVector<QPolygon> stepsAndZigzags(quint32 seed)
    {
        QRandomGenerator random(seed);
        QVector<QPolygon> result;
        for (int k = 0; k < 12; ++k) {
            QPolygon polyline;
            QPoint p(random.bounded(Width / 2), random.bounded(Height));
            // Polylines 0, 3, 6 and 9 are zigzags, jumping between the bottom three rows (58 ...
            // 60) and the top three (0 ... 2) while x advances by 0 to 2. The others repeat two
            // level steps of 1 to 4 columns and then a vertical jump of up to 40 rows. In both, x
            // never decreases, so the loop can stop once the walk is past the right edge.
            const bool zigzag = k % 3 == 0;
            for (int i = 0; i < 30 && p.x() < Width + 2; ++i) {
                polyline << p;
                if (zigzag)
                    p = QPoint(p.x() + random.bounded(3), p.y() < Height / 2 ? Height - 1 - random.bounded(3) : random.bounded(3));
                else if (i % 3 < 2)
                    p += QPoint(1 + random.bounded(4), 0);
                else
                    p = QPoint(p.x() + random.bounded(2), qBound(-2, p.y() + random.bounded(-40, 41), Height + 1));
            }
            result << polyline;
        }
        // Two degenerate shapes close the list: a single vertex, and a segment whose ends
        // coincide.
        result << QPolygon(QVector<QPoint>{QPoint(5, 5)}) << QPolygon(QVector<QPoint>{QPoint(9, 9), QPoint(9, 9)});
        return result;
    }

    // A new QImage has uninitialised pixels; without the fill, pixels no line touches would differ
    // at random between the two images.
    static QImage blank(QImage::Format format)
    {
        QImage image(Width, Height, format);
        image.fill(Qt::white);
        return image;
    }

    // Compares through pixel(), which converts to a common colour value, so it works for the
    // 24-bit format as well. The bounds come from a alone, so b must be at least as large.
    static int differingPixels(const QImage &a, const QImage &b)
    {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }

private Q_SLOTS:
    void samePixelsAsQPainter_data()
    {
        QTest::addColumn<int>("reachX");
        QTest::addColumn<int>("reachY");
        QTest::addColumn<int>("overshoot");
        QTest::addColumn<int>("format");
        QTest::addColumn<QColor>("color");
        const QColor orange(250, 150, 0);
        // The format travels through the table as an int and is cast back to QImage::Format where
        // the images are made.
        const int rgb32 = QImage::Format_RGB32;
        QTest::newRow("single pixel steps") << 1 << 1 << 0 << rgb32 << orange;
        QTest::newRow("short steps") << 3 << 3 << 0 << rgb32 << orange;
        QTest::newRow("steep") << 1 << 30 << 0 << rgb32 << orange;
        QTest::newRow("flat") << 30 << 2 << 0 << rgb32 << orange;
        QTest::newRow("vertical runs") << 0 << 40 << 0 << rgb32 << orange;
        QTest::newRow("horizontal runs") << 40 << 0 << 0 << rgb32 << orange;
        QTest::newRow("long jumps") << 90 << 60 << 0 << rgb32 << orange;
        QTest::newRow("one pixel beyond the edges") << 20 << 20 << 1 << rgb32 << orange;
        QTest::newRow("clipped far outside") << 60 << 60 << 40 << rgb32 << orange;
        QTest::newRow("premultiplied image") << 5 << 20 << 0 << int(QImage::Format_ARGB32_Premultiplied) << orange;
        QTest::newRow("another image format") << 5 << 20 << 0 << int(QImage::Format_RGB888) << orange;
        QTest::newRow("translucent pen") << 5 << 20 << 0 << rgb32 << QColor(0, 0, 255, 100);
    }

    void samePixelsAsQPainter()
    {
        QFETCH(int, reachX);
        QFETCH(int, reachY);
        QFETCH(int, overshoot);
        QFETCH(int, format);
        QFETCH(QColor, color);
        for (quint32 seed = 1; seed <= 30; ++seed) {
            const QVector<QPolygon> shapes = polylines(seed, reachX, reachY, overshoot);
            // Lines of every slope, single points, and vertical lines through the
            // polylines' vertices, which the polylines drawn after them must not skip
            // more of than they cover.
            QVector<QLine> lines;
            for (const QPolygon &shape : shapes) {
                // The vertical line spans seed % 7 rows above the middle vertex to seed % 5 rows
                // below it. Seed 5 gives 5 rows above and none below; seed 7 gives none above and
                // 2 below.
                const QPoint middle = shape.at(shape.size() / 2);
                lines << QLine(shape.first(), shape.last()) << QLine(shape.first(), shape.first())
                      << QLine(middle.x(), middle.y() - int(seed % 7), middle.x(), middle.y() + int(seed % 5));
            }
            // Tall columns side by side, some sharing a pixel column.
            for (int x = 3; x < 3 + 2 * int(seed); ++x)
                lines << QLine(x, (x * 7) % 11, x, Height - 1 - (x * 3) % 13) << QLine(x / 2, x, x / 2, x + 9);

            QImage expected = blank(QImage::Format(format));
            {
                QPainter painter(&expected);
                // Antialiasing is off by default in QPainter, so this pen sets whole pixels, which
                // makes an exact comparison possible.
                painter.setPen(QPen(color, 1));
                for (const QPolygon &shape : shapes)
                    painter.drawPolyline(shape);
                painter.drawLines(lines);
            }
            QImage actual = blank(QImage::Format(format));
            {
                AliasedLinePainter painter(actual, color);
                // The lines go first here but last in the expected image. All shapes share one
                // colour, so a pixel's result depends on how often it is covered and not on the
                // order, even with the translucent pen.
                painter.drawLines(lines);
                for (const QPolygon &shape : shapes)
                    painter.drawPolyline(shape);
            }
            QVERIFY2(differingPixels(expected, actual) == 0, qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
    }

    void wideLinesByTheLiteralRule_data()
    {
        QTest::addColumn<int>("reachX");
        QTest::addColumn<int>("reachY");
        QTest::addColumn<int>("overshoot");
        QTest::addColumn<int>("w");
        for (int w : {1, 2, 3}) {
            // The explicit return type keeps the reference that a deduced one would drop;
            // QTestData cannot be copied, and the values are streamed into the row it refers to.
            const auto row = [w](const char *name) -> QTestData & { return QTest::addRow("%s, w=%d", name, w); };
            row("short steps") << 3 << 3 << 0 << w;
            row("steep") << 1 << 30 << 0 << w;
            row("flat") << 30 << 2 << 0 << w;
            row("vertical runs") << 0 << 40 << 0 << w;
            row("long jumps") << 90 << 60 << 0 << w;
            row("just beyond the edges") << 20 << 20 << 3 << w;
            row("clipped far outside") << 60 << 60 << 40 << w;
            // The reach of -1 is no distance but a marker: the test then takes its shapes from
            // stepsAndZigzags() instead of polylines().
            row("level runs, drops and zigzags") << -1 << -1 << 0 << w;
        }
    }

    // Painted in a few pieces of columns, as a partial repaint does.
    void wideLinesByTheLiteralRule()
    {
        QFETCH(int, reachX);
        QFETCH(int, reachY);
        QFETCH(int, overshoot);
        QFETCH(int, w);
        const QColor orange(250, 150, 0);
        for (quint32 seed = 1; seed <= 20; ++seed) {
            const QVector<QPolygon> shapes = reachX < 0 ? stepsAndZigzags(seed) : polylines(seed, reachX, reachY, overshoot);
            QVector<QLine> lines;
            // Neighbouring values of x share a column in the second line: x = 4 and x = 5 both
            // give column 2, with rows 4 ... 13 and 5 ... 14, so overlapping vertical lines are
            // covered too.
            for (int x = 3; x < 3 + 2 * int(seed); ++x)
                lines << QLine(x, (x * 7) % 11, x, Height - 1 - (x * 3) % 13) << QLine(x / 2, x, x / 2, x + 9);
            QImage expected = blank(QImage::Format_RGB32);
            for (const QPolygon &shape : shapes) {
                // The single-vertex shape is kept from the reference but still handed to the
                // painter below, so the images agree only if the painter leaves it unpainted.
                if (shape.size() >= 2)
                    ReferenceChart::strokeLine(expected, shape, orange, w);
            }
            for (const QLine &line : qAsConst(lines))
                ReferenceChart::strokeLine(expected, QPolygon(QVector<QPoint>{line.p1(), line.p2()}), orange, w);
            QImage actual = blank(QImage::Format_RGB32);
            // The seam moves with the seed: 7 for seed 1, 1 for seed 14 (98 % 97), 43 for seed 20.
            // Both passes get every shape, so a column lost at the seam, or a run wrongly started
            // there, shows up as a difference.
            const int cut = int(seed * 7) % Width;
            for (const QPair<int, int> &clip : {qMakePair(0, cut), qMakePair(cut, Width)}) {
                AliasedLinePainter painter(actual, orange, w);
                painter.setClip(clip.first, clip.second);
                painter.drawLines(lines);
                for (const QPolygon &shape : shapes)
                    painter.drawPolyline(shape);
            }
            QVERIFY2(differingPixels(expected, actual) == 0, qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
    }

    // Horizontal and vertical dotted lines and rectangles in every direction by
    // the literal rule; the lines at w = 1 as QPainter draws them with a dotted
    // one-pixel pen.
    void dottedLines_data()
    {
        QTest::addColumn<int>("w");
        for (int w : {1, 2, 3})
            QTest::addRow("w=%d", w) << w;
    }

    void dottedLines()
    {
        QFETCH(int, w);
        for (quint32 seed = 1; seed <= 30; ++seed) {
            QRandomGenerator random(seed);
            // Points may lie up to 3 pixels outside the image on each side, so lines can begin or
            // end beyond an edge, where the dot pattern still has to be in step once it enters.
            const auto point = [&random] { return QPoint(random.bounded(-3, Width + 3), random.bounded(-3, Height + 3)); };
            const QPoint a = point();
            const QPoint b = point();
            const QPoint c = point();
            const QLine horizontal(a.x(), a.y(), b.x(), a.y());
            const QLine vertical(c.x(), b.y(), c.x(), c.y());
            // Opposite corners a and c make each side horizontal or vertical, and their positions
            // set the direction of travel: (10, 5) and (50, 40) run clockwise on screen, (50, 5)
            // and (10, 40) the other way.
            const QPoint corners[] = {a, QPoint(c.x(), a.y()), c, QPoint(a.x(), c.y())};
            QImage expected = blank(QImage::Format_RGB32);
            ReferenceChart::dottedLine(expected, horizontal.p1(), horizontal.p2(), Qt::black, w);
            ReferenceChart::dottedLine(expected, vertical.p1(), vertical.p2(), Qt::black, w);
            ReferenceChart::dottedPolygon(expected, QPolygon(QVector<QPoint>(std::begin(corners), std::end(corners))),
                                          Qt::black, w);
            QImage actual = blank(QImage::Format_RGB32);
            {
                QPainter painter(&actual);
                drawDottedLine(painter, Qt::black, horizontal, w);
                drawDottedLine(painter, Qt::black, vertical, w);
                drawDottedPolygon(painter, Qt::black, corners, 4, w);
            }
            const QString where = QStringLiteral("seed %1").arg(seed);
            QVERIFY2(differingPixels(expected, actual) == 0, qPrintable(where));
            if (w == 1) {
                QImage drawn = blank(QImage::Format_RGB32);
                {
                    QPainter painter(&drawn);
                    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
                    painter.drawLine(horizontal);
                    painter.drawLine(vertical);
                }
                // A separate image is needed because actual also holds the rectangle, which
                // QPainter's image does not.
                QImage lines = blank(QImage::Format_RGB32);
                {
                    QPainter painter(&lines);
                    drawDottedLine(painter, Qt::black, horizontal, w);
                    drawDottedLine(painter, Qt::black, vertical, w);
                }
                QVERIFY2(differingPixels(drawn, lines) == 0, qPrintable(where));
            }
        }
    }

    // Closed polylines start with the joint to their last segment, and polylines
    // of fewer than two vertices paint nothing.
    void closedAndDegeneratePolylines()
    {
        // The fourth polygon stays empty, so both painters are also given a polyline with no
        // vertices at all.
        QVector<QPolygon> shapes(4);
        shapes[0] << QPoint(10, 10) << QPoint(40, 30) << QPoint(10, 50) << QPoint(10, 10);
        shapes[1] << QPoint(60, 5) << QPoint(60, 5);
        shapes[2] << QPoint(70, 20);
        QImage expected = blank(QImage::Format_RGB32);
        QImage actual = blank(QImage::Format_RGB32);
        {
            QPainter painter(&expected);
            painter.setPen(QPen(Qt::black, 1));
            AliasedLinePainter direct(actual, Qt::black);
            for (const QPolygon &shape : shapes) {
                painter.drawPolyline(shape);
                direct.drawPolyline(shape);
            }
        }
        QCOMPARE(differingPixels(expected, actual), 0);
    }
};

// Supplies main(). The include after it brings in the meta-object code for the class, needed
// because Q_OBJECT is used in a .cpp; its name must follow that of the source.
QTEST_MAIN(TestAliasedLinePainter)
#include "tst_aliasedlinepainter.moc"
