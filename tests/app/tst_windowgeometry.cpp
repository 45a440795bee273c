#include "windowgeometry.h"

#include <QtTest>

#include <climits>

// Where a window's frame goes so that it lies wholly on one screen.
class TestWindowGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameOnScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QVector<QRect>>("screens");
        QTest::addColumn<int>("primary");
        QTest::addColumn<QRect>("expected");
        const QRect fullHd(0, 0, 1920, 1080);
        const QVector<QRect> one{fullHd};
        const QVector<QRect> sideBySide{fullHd, QRect(1920, 0, 1920, 1080)};
        const QVector<QRect> secondLarger{fullHd, QRect(1920, 0, 2560, 1440)};

        QTest::newRow("inside: kept") << QRect(100, 100, 800, 500) << one << 0 << QRect(100, 100, 800, 500);
        QTest::newRow("fills the screen: kept") << fullHd << one << 0 << fullHd;
        QTest::newRow("inside the second screen: kept")
            << QRect(2000, 100, 800, 500) << sideBySide << 0 << QRect(2000, 100, 800, 500);
        QTest::newRow("a pixel past the right edge: moved back")
            << QRect(1121, 100, 800, 500) << one << 0 << QRect(1120, 100, 800, 500);
        QTest::newRow("partly above and left: moved the least")
            << QRect(-50, -30, 800, 500) << one << 0 << QRect(0, 0, 800, 500);
        QTest::newRow("below a taskbar's edge: moved up")
            << QRect(100, 600, 800, 500) << QVector<QRect>{QRect(0, 0, 1920, 1040)} << 0 << QRect(100, 540, 800, 500);
        QTest::newRow("taller than the screen: shrunk, left where it was")
            << QRect(100, -20, 800, 1200) << one << 0 << QRect(100, 0, 800, 1080);
        QTest::newRow("default window at 200 % on 1920 x 1200, frame included")
            << QRect(-24, -4, 1008, 634) << QVector<QRect>{QRect(0, 0, 960, 600)} << 0 << QRect(0, 0, 960, 600);
        QTest::newRow("100000 px big") << QRect(10, 10, 100000, 100000) << one << 0 << fullHd;
        QTest::newRow("spanning -100000 to 100000")
            << QRect(QPoint(-100000, -100000), QPoint(100000, 100000)) << one << 0 << fullHd;
        QTest::newRow("spanning every int")
            << QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX)) << one << 0 << fullHd;
        QTest::newRow("far off-screen: centred on the primary")
            << QRect(-50000, -50000, 800, 500) << one << 0 << QRect(560, 290, 800, 500);
        QTest::newRow("far off-screen, the second screen primary")
            << QRect(50000, 50000, 800, 500) << secondLarger << 1 << QRect(2800, 470, 800, 500);
        QTest::newRow("at x = 2500 of a 3840 desktop, on a 1920 one")
            << QRect(2500, 200, 1000, 600) << one << 0 << QRect(460, 240, 1000, 600);
        QTest::newRow("across two screens: onto the one it overlaps most")
            << QRect(1700, 100, 800, 500) << sideBySide << 0 << QRect(1920, 100, 800, 500);
        QTest::newRow("across two screens equally: onto the earlier")
            << QRect(1520, 100, 800, 500) << sideBySide << 1 << QRect(1120, 100, 800, 500);
        QTest::newRow("larger than the screen it overlaps most: shrunk to it")
            << QRect(1800, 100, 3000, 500) << secondLarger << 0 << QRect(1920, 100, 2560, 500);
        QTest::newRow("no primary known: the first screen")
            << QRect(-5000, 0, 800, 500) << one << -1 << QRect(560, 290, 800, 500);
        QTest::newRow("no screens: left alone")
            << QRect(-5000, 0, 800, 500) << QVector<QRect>{} << -1 << QRect(-5000, 0, 800, 500);
    }

    void frameOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QVector<QRect>, screens);
        QFETCH(int, primary);
        QFETCH(QRect, expected);
        QCOMPARE(::frameOnScreen(frame, screens, primary), expected);
    }
};

QTEST_APPLESS_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
