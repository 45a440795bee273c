#pragma once

class QAction;
class QMainWindow;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

// The main window's widget tree, built in the manner of a Designer form.
class Ui_Widget
{
public:
    QAction *actionConnect;
    QAction *actionDisconnect;
    QAction *actionOption;
    QAction *actionClose;
    QAction *actionLCD;
    QAction *actionRecord;
    QAction *actionChart;
    QAction *actionAbout;
    QAction *actionDocumentation;
    QAction *actionDelete;
    QAction *actionPrint;
    QAction *actionExport;
    QAction *actionMath;
    QAction *actionStart;
    QAction *actionStop;
    QAction *actionManual;
    QAction *actionSaveImage;
    QWidget *centralWidget;
    QMenuBar *menuBar;
    QToolBar *mainToolBar;
    QStatusBar *statusBar;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);
};
