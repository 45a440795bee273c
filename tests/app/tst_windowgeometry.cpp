#include "windowgeometry.h"

#include <QtTest>

#include <climits>

Q_DECLARE_METATYPE(QMargins)

// Qt's factor on a 1024-pixel Xvfb screen of 260 mm: 100 dpi.
constexpr qreal at100Dpi = 1024 * 25.4 / 260 / 96;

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

    // Device pixels: Qt scales a position (from the screen's origin) and a
    // size each on its own and rounds each, so at a fractional factor a
    // rectangle inside the logical screen may end a device pixel past it.
    void deviceRect()
    {
        QCOMPARE(::deviceRect(QRect(283, 216, 700, 521), QPoint(0, 0), at100Dpi), QRect(295, 225, 729, 543));
        QCOMPARE(::deviceRect(QRect(12, 0, 971, 10), QPoint(0, 0), at100Dpi), QRect(13, 0, 1012, 10));
        QCOMPARE(::deviceRect(QRect(1930, 10, 100, 100), QPoint(1920, 0), 1.5), QRect(1935, 15, 150, 150));
    }

    // The device area a logical one may stand for, taken at its smallest.
    void smallestDeviceArea_data()
    {
        QTest::addColumn<QRect>("logical");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("100 %") << QRect(0, 0, 1920, 1040) << QPoint(0, 0) << 1.0 << QRect(0, 0, 1920, 1040);
        QTest::newRow("1024 x 768 at 100 DPI: one area only")
            << QRect(0, 0, 983, 737) << QPoint(0, 0) << at100Dpi << QRect(0, 0, 1024, 768);
        QTest::newRow("1366 x 768 at 150.175 %: 767 or 768 tall")
            << QRect(0, 0, 910, 511) << QPoint(0, 0) << 1.50175 << QRect(0, 0, 1366, 767);
        QTest::newRow("200 %: each length odd or even")
            << QRect(0, 0, 960, 600) << QPoint(0, 0) << 2.0 << QRect(0, 0, 1919, 1199);
        QTest::newRow("a second screen at 150 %, below a 60 px panel")
            << QRect(1920, 40, 1280, 680) << QPoint(1920, 0) << 1.5 << QRect(1920, 60, 1920, 1020);
    }

    void smallestDeviceArea()
    {
        QFETCH(QRect, logical);
        QFETCH(QPoint, origin);
        QFETCH(qreal, ratio);
        QFETCH(QRect, expected);
        QCOMPARE(::smallestDeviceArea(logical, origin, ratio), expected);
    }

    // The room for the client: the longest logical lengths whose device
    // images, frame included, fit from the first position inside.
    void largestClientSize()
    {
        QCOMPARE(::largestClientSize(QRect(0, 0, 1366, 768), QMargins(), QPoint(0, 0), 1.5), QSize(910, 512));
        QCOMPARE(::largestClientSize(QRect(0, 0, 1024, 768), QMargins(), QPoint(0, 0), at100Dpi),
                 QSize(983, 737));
        // Under a 30 px caption and a 4 px border: the client starts at
        // device 5 and 30, its first logical positions (3 and 20) inside.
        QCOMPARE(::largestClientSize(QRect(0, 0, 1366, 728), QMargins(4, 30, 4, 4), QPoint(0, 0), 1.5),
                 QSize(904, 462));
    }

    void clientInDeviceArea_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRect>("expected");
        const QRect small(0, 0, 1024, 768);
        const QRect laptop(0, 0, 1366, 768);
        QTest::newRow("inside: kept") << QRect(100, 100, 500, 400) << QMargins() << laptop << 1.5
                                      << QRect(100, 100, 500, 400);
        QTest::newRow("a device pixel past the right: moved back one")
            << QRect(12, 100, 971, 500) << QMargins() << small << at100Dpi << QRect(11, 100, 971, 500);
        QTest::newRow("the same, 683 wide") << QRect(300, 100, 683, 500) << QMargins() << small << at100Dpi
                                            << QRect(299, 100, 683, 500);
        QTest::newRow("the whole logical screen at 150 %: a pixel narrower")
            << QRect(0, 0, 911, 512) << QMargins() << laptop << 1.5 << QRect(0, 0, 910, 512);
        QTest::newRow("a frame's border over the left edge: moved right")
            << QRect(0, 20, 600, 400) << QMargins(6, 30, 6, 6) << laptop << 1.5 << QRect(4, 20, 600, 400);
        QTest::newRow("a frame's border over the bottom: moved up")
            << QRect(100, 170, 600, 340) << QMargins(6, 30, 6, 6) << laptop << 1.5 << QRect(100, 168, 600, 340);
        QTest::newRow("200 % on an odd width: a pixel narrower")
            << QRect(0, 0, 961, 500) << QMargins() << QRect(0, 0, 1921, 1200) << 2.0 << QRect(0, 0, 960, 500);
        QTest::newRow("the whole logical width of a second screen at 150 %")
            << QRect(1920, 0, 911, 500) << QMargins() << QRect(1920, 0, 1366, 768) << 1.5
            << QRect(1920, 0, 910, 500);
        QTest::newRow("far too large: moved to the start and shrunk")
            << QRect(-300, -300, 5000, 5000) << QMargins(6, 30, 6, 6) << laptop << 1.5 << QRect(4, 20, 902, 488);
    }

    void clientInDeviceArea()
    {
        QFETCH(QRect, client);
        QFETCH(QMargins, margins);
        QFETCH(QRect, area);
        QFETCH(qreal, ratio);
        QFETCH(QRect, expected);
        const QRect fitted = ::clientInDeviceArea(client, margins, area, area.topLeft(), ratio);
        QCOMPARE(fitted, expected);
        QVERIFY(area.contains(::deviceRect(fitted, area.topLeft(), ratio).marginsAdded(margins)));
    }
};

QTEST_APPLESS_MAIN(TestWindowGeometry)
#include "tst_windowgeometry.moc"
