#include "ui_widget.h"
#include "windowstatecheck.h"

#include <QDataStream>
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>
#include <QtTest>

// The check that keeps a damaged window-state blob in options.xml away from
// Qt's restore, which trusts the blob's dock positions and nesting.
class TestWindowStateCheck : public QObject
{
    Q_OBJECT

private:
    struct Window
    {
        Window()
        {
            ui.setupUi(&window);
            window.resize(1000, 600);
            window.show();
        }
        QMainWindow window;
        Ui_Widget ui;
    };

    // A state blob written field by field: header, then the given sections.
    static QByteArray blob(const std::function<void(QDataStream &)> &sections)
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(0xff) << qint32(0);
        sections(out);
        return bytes;
    }

    // A dock section with one area at `area` holding one dock widget, nested
    // `depth` sequences deep.
    static void dockSection(QDataStream &out, qint32 area, int depth)
    {
        out << quint8(0xfd) << qint32(1) << area << QSize(300, 400);
        for (int i = 0; i < depth; ++i)
            out << quint8(0xfc) << quint8(Qt::Vertical) << qint32(1) << quint8(0xfc) << qint32(0)
                << qint32(300) << qint32(0) << qint32(0);
        out << quint8(0xfc) << quint8(Qt::Vertical) << qint32(1) << quint8(0xfb)
            << QStringLiteral("dwLCD") << quint8(1) << qint32(0) << qint32(300) << qint32(0) << qint32(0);
        out << QSize(400, 500) << qint32(1) << qint32(1) << qint32(8) << qint32(8);
    }

private Q_SLOTS:
    void acceptsWhatTheWindowSaves_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::newRow("as laid out") << 0;
        QTest::newRow("docks tabbed") << 1;
        QTest::newRow("a dock floating") << 2;
        QTest::newRow("docks split and nested") << 3;
        QTest::newRow("a tool bar hidden and moved") << 4;
    }

    void acceptsWhatTheWindowSaves()
    {
        QFETCH(int, arrangement);
        Window w;
        QMainWindow &window = w.window;
        switch (arrangement) {
        case 1:
            window.tabifyDockWidget(w.ui.dwLCD, w.ui.dwChart);
            break;
        case 2:
            w.ui.dwChart->setFloating(true);
            break;
        case 3:
            window.splitDockWidget(w.ui.dwLCD, w.ui.dwChart, Qt::Horizontal);
            window.splitDockWidget(w.ui.dwChart, w.ui.dwRecord, Qt::Vertical);
            break;
        case 4:
            w.ui.mainToolBar->hide();
            window.addToolBar(Qt::LeftToolBarArea, w.ui.mainToolBar);
            break;
        }
        const QByteArray state = window.saveState(0);
        QVERIFY(WindowStateCheck::isWellFormed(state));
        Window fresh;
        QVERIFY(fresh.window.restoreState(state, 0));
    }

    // A cut at a section boundary leaves a blob that Qt restores; every other
    // cut is refused.
    void truncationsAreRefusedOrRestorable()
    {
        Window w;
        w.window.splitDockWidget(w.ui.dwLCD, w.ui.dwChart, Qt::Horizontal);
        const QByteArray state = w.window.saveState(0);
        Window fresh;
        int refused = 0;
        for (int length = 0; length < state.size(); ++length) {
            const QByteArray cut = state.left(length);
            if (WindowStateCheck::isWellFormed(cut))
                QVERIFY2(fresh.window.restoreState(cut, 0), qPrintable(QString::number(length)));
            else
                ++refused;
        }
        QVERIFY(refused >= state.size() - 3);
    }

    void refusesDamagedBlobs_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("well-formed reference") << blob([](QDataStream &o) { dockSection(o, 1, 1); }) << true;
        QTest::newRow("dock area past the last") << blob([](QDataStream &o) { dockSection(o, 4, 0); }) << false;
        QTest::newRow("dock area far out") << blob([](QDataStream &o) { dockSection(o, 0x0f000001, 0); }) << false;
        QTest::newRow("negative dock area") << blob([](QDataStream &o) { dockSection(o, -1, 0); }) << false;
        QTest::newRow("nesting at the limit") << blob([](QDataStream &o) { dockSection(o, 0, 32); }) << true;
        QTest::newRow("nesting past the limit") << blob([](QDataStream &o) { dockSection(o, 0, 33); }) << false;
        QTest::newRow("nesting a hundred thousand deep")
            << blob([](QDataStream &o) { dockSection(o, 0, 100000); }) << false;
        QTest::newRow("more dock areas than exist") << blob([](QDataStream &o) {
            o << quint8(0xfd) << qint32(5);
            for (int i = 0; i < 5; ++i)
                o << qint32(0) << QSize(1, 1) << quint8(0xfc) << quint8(Qt::Vertical) << qint32(0);
            o << QSize(1, 1) << qint32(1) << qint32(1) << qint32(8) << qint32(8);
        }) << false;
        QTest::newRow("item count beyond the data") << blob([](QDataStream &o) {
            o << quint8(0xfd) << qint32(1) << qint32(0) << QSize(1, 1) << quint8(0xfc)
              << quint8(Qt::Vertical) << qint32(0x7fffffff);
        }) << false;
        QTest::newRow("bad orientation") << blob([](QDataStream &o) {
            o << quint8(0xfd) << qint32(1) << qint32(0) << QSize(1, 1) << quint8(0xfc) << quint8(7) << qint32(0)
              << QSize(1, 1) << qint32(1) << qint32(1) << qint32(8) << qint32(8);
        }) << false;
        QTest::newRow("odd string length") << blob([](QDataStream &o) {
            o << quint8(0xfc) << qint32(1) << qint32(2) << qint32(1) << quint32(3) << quint8('a') << quint8(0)
              << quint8(0) << quint8(1) << qint32(0) << qint32(-1) << qint32(0) << qint32(0);
        }) << false;
        QTest::newRow("tool bar area past the last") << blob([](QDataStream &o) {
            o << quint8(0xfc) << qint32(1) << qint32(4) << qint32(0);
        }) << false;
        QTest::newRow("unknown section") << blob([](QDataStream &o) { o << quint8(0x42); }) << false;
        QTest::newRow("wrong version") << QByteArray::fromHex("000000ff00000001") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("header only") << QByteArray::fromHex("000000ff00000000") << true;
    }

    void refusesDamagedBlobs()
    {
        QFETCH(QByteArray, state);
        QFETCH(bool, wellFormed);
        QCOMPARE(WindowStateCheck::isWellFormed(state), wellFormed);
    }
};

QTEST_MAIN(TestWindowStateCheck)
#include "tst_windowstatecheck.moc"
