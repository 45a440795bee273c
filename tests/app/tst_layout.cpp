#include "ui_widget.h"
#include "widget.h"

#include <QAction>
#include <QDockWidget>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// The main window's widget tree: the facts other code finds it by.
class TestLayout : public QObject
{
    Q_OBJECT

private:
    static QStringList actionNames(const QWidget *widget)
    {
        QStringList names;
        for (const QAction *action : widget->actions())
            names << (action->isSeparator() || action->objectName().isEmpty()
                          ? QStringLiteral("-") : action->objectName());
        return names;
    }

private Q_SLOTS:
    void objectsByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        const QList<QStringList> rows = {
            {"dwChart", "QDockWidget", "Widget"},
            {"tbChart", "QToolBar", "dockWidgetContents_2"},
            {"stackedWgtChart", "QStackedWidget", "dockWidgetContents_2"},
            {"chart", "DMMChart", "page_5"},
            {"chartVolt", "DMMChart", "page_6"},
            {"dwLCD", "QDockWidget", "Widget"},
            {"stackedWgtDisplay", "QStackedWidget", "dockWidgetContents_3"},
            {"frameHeader", "QFrame", "page"},
            {"lblH1", "QLabel", "frameHeader"},
            {"lblH5", "QLabel", "frameHeader"},
            {"label123", "QLabel", "page"},
            {"edtLCD", "QLineEdit", "page"},
            {"lblUnit", "QLabel", "page"},
            {"lblAbsorptionRatio", "QLabel", "page"},
            {"lblTestCurrent", "QLabel", "page"},
            {"lblStoreNum", "QLabel", "page"},
            {"lblTestTime", "QLabel", "page"},
            {"lblDatetime", "QLabel", "page"},
            {"twParam", "QTableWidget", "page"},
            {"edtLCDVolt", "QLineEdit", "page_2"},
            {"lblVoltUnit", "QLabel", "page_2"},
            {"label_2", "QLabel", "page_2"},
            {"dwRecord", "QDockWidget", "Widget"},
            {"tbRecord", "QToolBar", "dockWidgetContents_4"},
            {"stackedWgtTable", "QStackedWidget", "dockWidgetContents_4"},
            {"tv", "QTableView", "page_3"},
            {"tvVolt", "QTableView", "page_4"},
            {"mainToolBar", "QToolBar", "Widget"},
            {"menuBar", "QMenuBar", "Widget"},
            {"statusBar", "QStatusBar", "Widget"},
        };
        for (const QStringList &row : rows)
            QTest::newRow(qPrintable(row.at(0))) << row.at(0) << row.at(1) << row.at(2);
    }

    void objectsByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QMainWindow window;
        Ui_Widget ui;
        ui.setupUi(&window);
        QCOMPARE(window.objectName(), QStringLiteral("Widget"));
        const QList<QWidget *> found = window.findChildren<QWidget *>(name);
        QCOMPARE(found.size(), 1);
        QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), className);
        QCOMPARE(found.first()->parentWidget()->objectName(), parentName);
    }

    void pagesOfTheStackedWidgets_data()
    {
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("resistancePage");
        QTest::addColumn<QString>("voltagePage");
        QTest::newRow("display") << "stackedWgtDisplay" << "page" << "page_2";
        QTest::newRow("table") << "stackedWgtTable" << "page_3" << "page_4";
        QTest::newRow("chart") << "stackedWgtChart" << "page_5" << "page_6";
    }

    void pagesOfTheStackedWidgets()
    {
        QFETCH(QString, stack);
        QFETCH(QString, resistancePage);
        QFETCH(QString, voltagePage);
        QMainWindow window;
        Ui_Widget ui;
        ui.setupUi(&window);
        auto *stacked = window.findChild<QStackedWidget *>(stack);
        QVERIFY(stacked);
        QCOMPARE(stacked->count(), 2);
        QCOMPARE(stacked->currentIndex(), 0);
        QCOMPARE(stacked->widget(0)->objectName(), resistancePage);
        QCOMPARE(stacked->widget(1)->objectName(), voltagePage);
    }

    void actionsAfterSetupUi_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<QStringList>("placedIn");
        const auto row = [](const char *name, const char *text, const char *tip, bool enabled,
                            bool checkable, const QStringList &placedIn) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text)
                                << QString::fromLatin1(tip) << enabled << checkable << placedIn;
        };
        // An action without a tool tip of its own shows its text without the '&'.
        row("actionConnect", "Connect", "Connect", false, false, {"mainToolBar"});
        row("actionDisconnect", "&Disconnect", "Disconnect", false, false, {"mainToolBar"});
        row("actionOption", "&Options", "Options", true, false, {"mainToolBar"});
        row("actionClose", "C&lose", "Close", true, false, {});
        row("actionLCD", "LCD", "LCD", true, true, {});
        row("actionRecord", "Record", "Record", true, true, {});
        row("actionChart", "Chart", "Chart", true, true, {});
        row("actionAbout", "&About", "About", true, false, {});
        row("actionDocumentation", "D&ocumentation", "Documentation", true, false, {});
        row("actionDelete", "Delete", "Delete", true, false, {"tbChart", "tbRecord"});
        row("actionPrint", "Print", "Print", true, false, {});
        row("actionExport", "Export", "Export the records to a file", true, false, {"tbRecord"});
        row("actionMath", "Math", "Math", true, false, {});
        row("actionStart", "Start", "Start", true, false, {});
        row("actionStop", "Stop", "Stop", true, false, {});
        row("actionManual", "Manual", "Manual", true, false, {});
        row("actionSaveImage", "Save", "Save", true, false, {"tbChart"});
    }

    void actionsAfterSetupUi()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(bool, enabled);
        QFETCH(bool, checkable);
        QFETCH(QStringList, placedIn);
        QMainWindow window;
        Ui_Widget ui;
        ui.setupUi(&window);
        auto *action = window.findChild<QAction *>(name);
        QVERIFY(action);
        QCOMPARE(action->parent(), &window);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->toolTip(), toolTip);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->isCheckable(), checkable);
        QVERIFY(!action->isChecked());
        QStringList owners;
        for (const QWidget *widget : action->associatedWidgets()) {
            if (!qobject_cast<const QToolButton *>(widget)) // a tool bar's button for it
                owners << widget->objectName();
        }
        QCOMPARE(owners, placedIn);
    }

    void iconsAreCompiledIn_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("resource");
        const QList<QPair<const char *, const char *>> icons = {
            {"actionConnect", "connect"}, {"actionDisconnect", "disconnect"},
            {"actionOption", "options"}, {"actionClose", "exit"}, {"actionChart", "chart"},
            {"actionAbout", "about"}, {"actionDocumentation", "documentation"},
            {"actionDelete", "delete"}, {"actionPrint", "print"}, {"actionExport", "save"},
            {"actionMath", "calculate"}, {"actionStop", "stop"}, {"actionManual", "help"},
            {"actionSaveImage", "save"}, {"actionLCD", ""}, {"actionRecord", ""}, {"actionStart", ""}};
        for (const auto &icon : icons) {
            QTest::newRow(icon.first) << QString::fromLatin1(icon.first)
                                      << (*icon.second ? QStringLiteral(":/image/%1.png").arg(QLatin1String(icon.second))
                                                       : QString());
        }
    }

    void iconsAreCompiledIn()
    {
        QFETCH(QString, action);
        QFETCH(QString, resource);
        QMainWindow window;
        Ui_Widget ui;
        ui.setupUi(&window);
        const QIcon icon = window.findChild<QAction *>(action)->icon();
        if (resource.isEmpty()) {
            QVERIFY(icon.isNull());
            return;
        }
        const QImage image(resource);
        QVERIFY2(!image.isNull(), qPrintable(resource));
        QVERIFY(image.width() >= 16 && image.width() == image.height());
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32),
                 QIcon(resource).pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32));
    }

    // On Linux the window carries the program's icon at the usual sizes; on
    // Windows Qt takes it from the program file (meterview_pe_image checks).
    void windowIcon()
    {
        Widget window;
#ifdef Q_OS_WIN
        QVERIFY(window.windowIcon().availableSizes().isEmpty());
#else
        const QList<QSize> sizes = window.windowIcon().availableSizes();
        for (int pixels : {16, 24, 32, 48, 256}) {
            QVERIFY2(sizes.contains(QSize(pixels, pixels)), qPrintable(QString::number(pixels)));
            const QImage image(QStringLiteral(":/image/meterview_%1.png").arg(pixels));
            QCOMPARE(image.size(), QSize(pixels, pixels));
            QCOMPARE(window.windowIcon().pixmap(pixels).toImage().convertToFormat(QImage::Format_ARGB32),
                     image.convertToFormat(QImage::Format_ARGB32));
        }
#endif
    }

    void toolBarsAndDocksAfterStartUp()
    {
        Widget window;
        auto *mainToolBar = window.findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        QCOMPARE(actionNames(mainToolBar), (QStringList{"actionConnect", "actionDisconnect", "actionOption",
                                                        "-", "actionManual", "actionClose"}));
        QCOMPARE(mainToolBar->windowTitle(), QStringLiteral("Toolbar"));
        QCOMPARE(mainToolBar->iconSize(), QSize(16, 16));
        QCOMPARE(mainToolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(window.toolBarArea(mainToolBar), Qt::TopToolBarArea);
        // The spacer is a plain widget that stretches.
        const QWidget *spacer = mainToolBar->widgetForAction(mainToolBar->actions().at(3));
        QVERIFY(spacer);
        QCOMPARE(QString::fromLatin1(spacer->metaObject()->className()), QStringLiteral("QWidget"));
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

        QCOMPARE(actionNames(window.findChild<QToolBar *>(QStringLiteral("tbChart"))),
                 (QStringList{"actionSaveImage", "actionDelete"}));
        QCOMPARE(actionNames(window.findChild<QToolBar *>(QStringLiteral("tbRecord"))),
                 (QStringList{"actionDelete", "actionExport"}));
        for (const char *name : {"tbChart", "tbRecord"}) {
            auto *toolBar = window.findChild<QToolBar *>(QLatin1String(name));
            QVERIFY(!toolBar->isMovable());
            QVERIFY(!toolBar->isFloatable());
            QCOMPARE(toolBar->iconSize(), QSize(32, 16));
            QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }

        QVERIFY(window.findChild<QMenuBar *>(QStringLiteral("menuBar"))->actions().isEmpty());

        auto *dwLCD = window.findChild<QDockWidget *>(QStringLiteral("dwLCD"));
        auto *dwRecord = window.findChild<QDockWidget *>(QStringLiteral("dwRecord"));
        auto *dwChart = window.findChild<QDockWidget *>(QStringLiteral("dwChart"));
        QCOMPARE(dwLCD->minimumSize(), QSize(430, 320));
        QCOMPARE(dwLCD->maximumSize(), QSize(430, 320));
        QCOMPARE(dwChart->minimumSize(), QSize(200, 142));
        QCOMPARE(dwRecord->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(window.dockWidgetArea(dwChart), Qt::RightDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(dwLCD), Qt::LeftDockWidgetArea);
        QCOMPARE(window.dockWidgetArea(dwRecord), Qt::LeftDockWidgetArea);
        QCOMPARE(dwChart->windowTitle(), QStringLiteral("Chart"));
        QCOMPARE(dwLCD->windowTitle(), QStringLiteral("Display"));
        QCOMPARE(dwRecord->windowTitle(), QStringLiteral("Record"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(dwLCD->geometry().bottom() < dwRecord->geometry().top());
        QVERIFY(dwLCD->geometry().right() < dwChart->geometry().left());
    }

    void readOutsAreReadOnly()
    {
        Widget window;
        for (const char *name : {"edtLCD", "edtLCDVolt"}) {
            auto *edit = window.findChild<QLineEdit *>(QLatin1String(name));
            QVERIFY(edit->isReadOnly());
            QCOMPARE(edit->font().pointSize(), 20);
            QVERIFY(edit->font().bold());
            QCOMPARE(edit->alignment(), Qt::AlignCenter);
            QTest::keyClicks(edit, QStringLiteral("12"));
            QVERIFY(edit->text().isEmpty());
        }
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
