#include "displayscaling.h"
#include "widget.h"
#include "windowgeometry.h"

#include <buildfiles.h>
#include <nativewindow.h>

#include <QApplication>
#include <QDataStream>
#include <QDesktopWidget>
#include <QDockWidget>
#include <QPluginLoader>
#include <QScreen>
#include <QtTest>

#include <memory>

// The main window on a real screen (an X server or Windows' desktop of the
// run's size and display scaling): wholly on it at the first start, with
// whatever geometry options.xml holds, and again at the start after that,
// from the geometry saved at close.

namespace {

QString optionsPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml");
}

// A geometry as QWidget::saveGeometry() writes it (format 2.0): the frame's
// and the client's rectangle, the screen's number and that screen's width.
QByteArray savedGeometry(const QRect &frame, int screenNumber, int screenWidth)
{
    QByteArray geometry;
    QDataStream out(&geometry, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32(0x1D9D0CB) << quint16(2) << quint16(0) << frame << frame << qint32(screenNumber)
        << quint8(0) << quint8(0) << qint32(screenWidth);
    return geometry;
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class TestWindowOnScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Widget> window;

    // Starts the window as the program does, and waits until it is shown.
    void start()
    {
        window = std::make_unique<Widget>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Wholly inside its screen's available area, as Qt and the platform see it.
    void checkOnScreen(const char *when)
    {
        const QRect frame = window->frameGeometry();
        const QRect available = window->screen()->availableGeometry();
        const QRect nativeFrame = nativeFrameGeometry(window.get());
        const QRect workArea = nativeWorkArea(window.get());
        qInfo("%s: frame %s (device %s), client %s, on %s (device %s)", when, qPrintable(rectText(frame)),
              qPrintable(rectText(nativeFrame)), qPrintable(rectText(window->geometry())),
              qPrintable(rectText(available)), qPrintable(rectText(workArea)));
        QVERIFY2(available.contains(frame), when);
        QVERIFY2(workArea.contains(nativeFrame), when);
        checkDockMinimums(when);
    }

    // The display dock keeps its fixed 430 x 320 in each direction in which
    // the screen has room for the window's own minimum; in one without, the
    // docks' minimums give way only as far as the window's minimum fits.
    void checkDockMinimums(const char *when)
    {
        const auto *display = window->findChild<QDockWidget *>(QStringLiteral("dwLCD"));
        QVERIFY(display);
        QCOMPARE(display->maximumSize(), QSize(430, 320));
        const QSize room = window->screen()->availableGeometry().size()
                           - (window->frameGeometry().size() - window->size());
        const QSize minimum = window->minimumSize();
        qInfo("%s: window minimum %dx%d, display dock minimum %dx%d, room %dx%d", when, minimum.width(),
              minimum.height(), display->minimumWidth(), display->minimumHeight(), room.width(), room.height());
        QVERIFY2(display->minimumWidth() == 430 || minimum.width() >= room.width() - 2, when);
        QVERIFY2(display->minimumHeight() == 320 || minimum.height() >= room.height() - 2, when);
        QVERIFY2(display->minimumWidth() <= 430 && display->minimumHeight() <= 320, when);
    }

    // Closes the window, which saves its geometry, starts it again and finds
    // it as it was.
    void checkNextStart()
    {
        const QRect closedAt = window->geometry();
        window->close();
        start();
        checkOnScreen("next start");
        QCOMPARE(window->geometry(), closedAt);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QPluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/")
                             + pluginFileName("fakemeter"));
        QVERIFY(loader.instance());
        QFile::remove(optionsPath());
        const QScreen *screen = QGuiApplication::primaryScreen();
        qInfo("screen %s, available %s, device pixel ratio %g", qPrintable(rectText(screen->geometry())),
              qPrintable(rectText(screen->availableGeometry())), screen->devicePixelRatio());
    }

    void cleanup()
    {
        window.reset();
        QFile::remove(optionsPath());
    }

    // The default 1000 x 600, centred on the desktop, where that fits.
    void firstStart()
    {
        start();
        checkOnScreen("first start");
        const QSize frameExtra = window->frameGeometry().size() - window->size();
        const QSize defaultSize(1000, 600);
        const QRect defaultFrame(centredOrigin(QApplication::desktop()->size(), defaultSize), defaultSize + frameExtra);
        if (window->screen()->availableGeometry().contains(defaultFrame)) {
            QCOMPARE(window->pos(), defaultFrame.topLeft());
            QCOMPARE(window->size(), defaultSize);
        }
        checkNextStart();
    }

    // Geometries in options.xml: the rectangle saved (as the frame's and the
    // client's; Qt restores the client's), the number of the screen it was on
    // and that screen's width (0: this screen's).
    void restoredGeometry_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<int>("screenNumber");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<bool>("restoredAsSaved");
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize half = available.size() / 2;
        // Room for a frame around it, and above the window's minimum size at 200 %.
        QTest::newRow("fits: restored as saved")
            << QRect(available.topLeft() + QPoint(40, 40), available.size() - QSize(80, 75)) << 0 << 0 << true;
        QTest::newRow("partly off the right edge")
            << QRect(QPoint(available.right() - half.width() / 2, available.top() + 20), half) << 0 << 0 << false;
        QTest::newRow("far off-screen, above and left") << QRect(-50000, -50000, 700, 500) << 0 << 0 << false;
        QTest::newRow("far off-screen, below and right") << QRect(50000, 50000, 700, 500) << 0 << 0 << false;
        QTest::newRow("spanning -100000 to 100000")
            << QRect(QPoint(-100000, -100000), QPoint(100000, 100000)) << 0 << 0 << false;
        QTest::newRow("100000 px big") << QRect(available.topLeft(), QSize(100000, 100000)) << 0 << 0 << false;
        QTest::newRow("at x = 2500 on the second 1920 screen of a 3840 desktop")
            << QRect(2500, 100, 1000, 600) << 1 << 1920 << false;
        QTest::newRow("at x = 2500 on one 3840 screen") << QRect(2500, 100, 1000, 600) << 0 << 3840 << false;
        // Against the right edge of a 1024 x 768 screen at 100 DPI (Qt's
        // factor 1.042): each end is inside the logical screen, but the
        // position and the width, each scaled and rounded up, end one device
        // pixel past it.
        QTest::newRow("x = 12, 971 wide") << QRect(12, 100, 971, 500) << 0 << 0 << false;
        QTest::newRow("x = 300, 683 wide") << QRect(300, 100, 683, 500) << 0 << 0 << false;
    }

    void restoredGeometry()
    {
        QFETCH(QRect, saved);
        QFETCH(int, screenNumber);
        QFETCH(int, screenWidth);
        QFETCH(bool, restoredAsSaved);
        if (screenWidth == 0)
            screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        QFile file(optionsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<options><Geometry>" + savedGeometry(saved, screenNumber, screenWidth).toHex()
                   + "</Geometry></options>");
        file.close();

        start();
        checkOnScreen("restored");
        // Unless the screen is too small for the window's minimum.
        if (restoredAsSaved && saved.size() == saved.size().expandedTo(window->minimumSize()))
            QCOMPARE(window->geometry(), saved);
        checkNextStart();
    }
};

int main(int argc, char *argv[])
{
    // As the program does: the scaling is set before the application exists.
    DisplayScaling::enable();
    QApplication app(argc, argv);
    TestWindowOnScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowonscreen.moc"
