#include "ui_widget.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {

QAction *makeAction(QMainWindow *window, const char *name, const char *icon = nullptr,
                    bool checkable = false)
{
    auto *action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    if (icon) {
        QIcon pixmapIcon;
        pixmapIcon.addFile(QString::fromLatin1(icon), QSize(), QIcon::Normal, QIcon::Off);
        action->setIcon(pixmapIcon);
    }
    return action;
}

} // namespace

void Ui_Widget::setupUi(QMainWindow *window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("Widget"));
    window->resize(721, 604);

    actionConnect = makeAction(window, "actionConnect", ":/image/connect.png");
    actionConnect->setEnabled(false);
    actionDisconnect = makeAction(window, "actionDisconnect", ":/image/disconnect.png");
    actionDisconnect->setEnabled(false);
    actionOption = makeAction(window, "actionOption", ":/image/options.png");
    actionClose = makeAction(window, "actionClose", ":/image/exit.png");
    actionLCD = makeAction(window, "actionLCD", nullptr, true);
    actionRecord = makeAction(window, "actionRecord", nullptr, true);
    actionChart = makeAction(window, "actionChart", ":/image/chart.png", true);
    actionAbout = makeAction(window, "actionAbout", ":/image/about.png");
    actionDocumentation = makeAction(window, "actionDocumentation", ":/image/documentation.png");
    actionDelete = makeAction(window, "actionDelete", ":/image/delete.png");
    actionPrint = makeAction(window, "actionPrint", ":/image/print.png");
    actionExport = makeAction(window, "actionExport", ":/image/save.png");
    actionMath = makeAction(window, "actionMath", ":/image/calculate.png");
    actionStart = makeAction(window, "actionStart");
    actionStop = makeAction(window, "actionStop", ":/image/stop.png");
    actionManual = makeAction(window, "actionManual", ":/image/help.png");
    actionSaveImage = makeAction(window, "actionSaveImage", ":/image/save.png");

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(QRect(0, 0, 721, 22));
    window->setMenuBar(menuBar);

    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    mainToolBar->setIconSize(QSize(16, 16));
    mainToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mainToolBar->setFloatable(true);
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    mainToolBar->addAction(actionConnect);
    mainToolBar->addAction(actionDisconnect);
    mainToolBar->addAction(actionOption);

    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
}

void Ui_Widget::retranslateUi(QMainWindow *window)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("Widget", text); };
    window->setWindowTitle(QString());
    actionConnect->setText(tr("Connect"));
    actionDisconnect->setText(tr("&Disconnect"));
    actionOption->setText(tr("&Options"));
    actionOption->setToolTip(tr("Options"));
    actionClose->setText(tr("C&lose"));
    actionLCD->setText(tr("LCD"));
    actionRecord->setText(tr("Record"));
    actionChart->setText(tr("Chart"));
    actionAbout->setText(tr("&About"));
    actionAbout->setToolTip(tr("About"));
    actionDocumentation->setText(tr("D&ocumentation"));
    actionDelete->setText(tr("Delete"));
    actionPrint->setText(tr("Print"));
    actionExport->setText(tr("Export"));
    actionExport->setToolTip(tr("Export the records to a file"));
    actionMath->setText(tr("Math"));
    actionStart->setText(tr("Start"));
    actionStop->setText(tr("Stop"));
    actionManual->setText(tr("Manual"));
    actionSaveImage->setText(tr("Save"));
    mainToolBar->setWindowTitle(tr("Toolbar1"));
}
