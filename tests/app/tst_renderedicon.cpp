#include "renderedicon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <cstdlib>

inline void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

// A toolbar icon asked for a device size: the picture made for that size, or
// at a size with no picture of its own (a display scaling between the steps
// the pictures are made for, 112.5 % giving 18 pixels) the next larger
// picture made smaller; never a smaller one stretched, never larger than
// asked.
class TestRenderedIcon : public QObject
{
    Q_OBJECT

    static QImage picture(int pixels)
    {
        const QString name = pixels == 16 ? QStringLiteral(":/image/connect.png")
                                           : QStringLiteral(":/image/connect_%1.png").arg(pixels);
        return QImage(name).convertToFormat(QImage::Format_ARGB32);
    }

    static QImage scaled(const QImage &image, int side)
    {
        return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    }

    // The mean difference of two same-sized images over all channels, 0 to 255.
    static double meanDifference(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return 255;
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                    + std::abs(qAlpha(p) - qAlpha(q));
            }
        }
        return sum / (4.0 * a.width() * a.height());
    }

private Q_SLOTS:
    void initTestCase()
    {
        initIconResources();
        QVERIFY(!picture(16).isNull() && !picture(20).isNull() && !picture(48).isNull());
    }

    void pictureForTheSize_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("made"); // the picture it is made from
        QTest::addColumn<int>("shown"); // its side
        QTest::addColumn<int>("smaller"); // the picture below it, which must not be stretched
        QTest::newRow("16: its own") << 16 << 16 << 16 << 0;
        QTest::newRow("24: its own") << 24 << 24 << 24 << 0;
        QTest::newRow("18 (112.5 %): the 20 made smaller") << 18 << 20 << 18 << 16;
        QTest::newRow("17: the 20 made smaller") << 17 << 20 << 17 << 16;
        QTest::newRow("30 (187.5 %): the 32 made smaller") << 30 << 32 << 30 << 28;
        QTest::newRow("60, above the largest: the 48 as it is") << 60 << 48 << 48 << 0;
    }

    void pictureForTheSize()
    {
        QFETCH(int, asked);
        QFETCH(int, made);
        QFETCH(int, shown);
        QFETCH(int, smaller);
        const QIcon icon = renderedIcon(QStringLiteral(":/image/connect.png"));
        QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(shown, shown));
        const QImage given = icon.pixmap(QSize(asked, asked)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(given.size(), QSize(shown, shown));
        const QImage expected = made == shown ? picture(made) : scaled(picture(made), shown);
        const double fromExpected = meanDifference(given, expected);
        QVERIFY2(fromExpected < 1.0, qPrintable(QStringLiteral("%1 from the %2-pixel picture").arg(fromExpected).arg(made)));
        // The comparison tells the smaller picture stretched apart.
        if (smaller)
            QVERIFY(meanDifference(scaled(picture(smaller), shown), expected) > 1.5);
    }

    // Painted at a device pixel ratio of 1.125 a 16-pixel icon covers
    // exactly its 18 device pixels.
    void paintedAtItsDeviceSize()
    {
        const QIcon icon = renderedIcon(QStringLiteral(":/image/connect.png"));
        QImage canvas(QSize(36, 36), QImage::Format_ARGB32);
        canvas.setDevicePixelRatio(1.125);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            icon.paint(&painter, QRect(8, 8, 16, 16)); // device pixels 9 to 26
        }
        canvas.setDevicePixelRatio(1);
        QImage inside = canvas.copy(9, 9, 18, 18);
        QVERIFY(meanDifference(inside, scaled(picture(20), 18)) < 1.0);
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (!QRect(9, 9, 18, 18).contains(x, y))
                    QVERIFY2(qAlpha(canvas.pixel(x, y)) == 0, qPrintable(QStringLiteral("painted at %1,%2").arg(x).arg(y)));
            }
        }
    }
};

QTEST_MAIN(TestRenderedIcon)
#include "tst_renderedicon.moc"
