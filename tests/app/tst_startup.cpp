#include "widget.h"
#include "windowgeometry.h"

#include <ifakemeter.h>

#include <buildfiles.h>

#include <QAction>
#include <QDir>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Start-up and teardown of the main window and of the staged program.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    static IFakeMeter *fakeMeter()
    {
        QPluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/") + pluginFileName("fakemeter"));
        return qobject_cast<IFakeMeter *>(loader.instance());
    }

    // Copies the staged program into a fresh folder, with or without Lib.
    static QString stageCopy(const QTemporaryDir &dir, bool withPlugins)
    {
        const QString program = dir.path() + QLatin1Char('/') + programFileName("meterview");
        QFile::copy(QStringLiteral(MV_STAGE_DIR "/") + programFileName("meterview"), program);
        if (withPlugins) {
            QDir(dir.path()).mkdir(QStringLiteral("Lib"));
            for (const char *name : {"UartBridge", "meter"}) {
                const QString plugin = QStringLiteral("/Lib/") + pluginFileName(name);
                QFile::copy(QStringLiteral(MV_STAGE_DIR) + plugin, dir.path() + plugin);
            }
        }
        return program;
    }

private Q_SLOTS:
    void centredOrigin_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("full hd") << QSize(1920, 1080) << QPoint(460, 240);
        QTest::newRow("odd sizes truncate") << QSize(1001, 601) << QPoint(0, 0);
        QTest::newRow("smaller than the window") << QSize(800, 500) << QPoint(-100, -50);
    }

    void centredOrigin()
    {
        QFETCH(QSize, desktop);
        QFETCH(QPoint, origin);
        QCOMPARE(::centredOrigin(desktop, QSize(1000, 600)), origin);
    }

    void windowAfterStartUp()
    {
        Widget window;
        QCOMPARE(window.windowTitle(), QStringLiteral("HX402R v1.00 "));
        QCOMPARE(window.size(), QSize(1000, 600));
        QVERIFY(!window.centralWidget());
        QVERIFY(window.isDockNestingEnabled());
        auto *connect = window.findChild<QAction *>(QStringLiteral("actionConnect"));
        QVERIFY(connect);
        QVERIFY(!connect->isEnabled()); // the bridge finds no vendor library here
    }

    void closeThenDestroyClosesTheMeterTwice()
    {
        IFakeMeter *meter = fakeMeter();
        QVERIFY(meter);
        {
            Widget window;
            window.show();
            meter->clearCalls();
            window.close();
            QCOMPARE(meter->calls().value(0), QStringLiteral("close"));
            meter->clearCalls();
        }
        QCOMPARE(meter->calls(), QStringList{QStringLiteral("close")});
    }

    void stagedProgramWithoutPluginsQuitsSilently()
    {
        QTemporaryDir dir;
        QProcess process;
        process.start(stageCopy(dir, false), QStringList());
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/options.xml")));
    }

    void stagedProgramWithBothPluginsStaysUp()
    {
        QTemporaryDir dir;
        QProcess process;
        process.start(stageCopy(dir, true), QStringList());
        QVERIFY(process.waitForStarted());
        QVERIFY(!process.waitForFinished(1500));
        process.kill();
        process.waitForFinished();
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
