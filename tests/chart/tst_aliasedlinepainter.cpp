#include <aliasedlinepainter.h>

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

// The direct line painter against QPainter itself: the same pixels for
// polylines and line lists of every kind of step, also at and beyond the
// image's edges and on the formats it leaves to QPainter.
class TestAliasedLinePainter : public QObject
{
    Q_OBJECT

private:
    static constexpr int Width = 97;
    static constexpr int Height = 61;

    // Polylines whose steps are drawn from -reach ... reach, mostly inside the
    // image, some vertices up to `overshoot` pixels outside it.
    static QVector<QPolygon> polylines(quint32 seed, int reachX, int reachY, int overshoot)
    {
        QRandomGenerator random(seed);
        QVector<QPolygon> result;
        for (int k = 0; k < 40; ++k) {
            QPolygon polyline;
            QPoint p(random.bounded(Width), random.bounded(Height));
            const int count = 2 + random.bounded(60);
            for (int i = 0; i < count; ++i) {
                polyline << p;
                p += QPoint(random.bounded(-reachX, reachX + 1), random.bounded(-reachY, reachY + 1));
                p.setX(qBound(-overshoot, p.x(), Width - 1 + overshoot));
                p.setY(qBound(-overshoot, p.y(), Height - 1 + overshoot));
            }
            result << polyline;
        }
        return result;
    }

    static QImage blank(QImage::Format format)
    {
        QImage image(Width, Height, format);
        image.fill(Qt::white);
        return image;
    }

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
                painter.setPen(QPen(color, 1));
                for (const QPolygon &shape : shapes)
                    painter.drawPolyline(shape);
                painter.drawLines(lines);
            }
            QImage actual = blank(QImage::Format(format));
            {
                AliasedLinePainter painter(actual, color);
                painter.drawLines(lines);
                for (const QPolygon &shape : shapes)
                    painter.drawPolyline(shape);
            }
            QVERIFY2(differingPixels(expected, actual) == 0, qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
    }

    // Closed polylines start with the joint to their last segment, and polylines
    // of fewer than two vertices paint nothing.
    void closedAndDegeneratePolylines()
    {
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

QTEST_MAIN(TestAliasedLinePainter)
#include "tst_aliasedlinepainter.moc"
