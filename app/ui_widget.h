#pragma once

class DMMChart;
class QAction;
class QDockWidget;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenuBar;
class QSpacerItem;
class QStackedWidget;
class QStatusBar;
class QTableView;
class QTableWidget;
class QToolBar;
class QVBoxLayout;
class QWidget;

// The main window's widget tree, built in the manner of a Designer form. The
// members are in creation order; each object's name equals its member name.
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

    // Chart dock: page 0 resistance, page 1 voltage.
    QDockWidget *dwChart;
    QWidget *dockWidgetContents_2;
    QGridLayout *gridLayout_2;
    QVBoxLayout *verticalLayout_2;
    QToolBar *tbChart;
    QStackedWidget *stackedWgtChart;
    QWidget *page_5;
    QGridLayout *gridLayout_6;
    DMMChart *chart;
    QWidget *page_6;
    QGridLayout *gridLayout_7;
    DMMChart *chartVolt;

    // Display dock: page 0 resistance, page 1 voltage.
    QDockWidget *dwLCD;
    QWidget *dockWidgetContents_3;
    QGridLayout *gridLayout_4;
    QStackedWidget *stackedWgtDisplay;
    QWidget *page;
    QGridLayout *gridLayout_8;
    QGridLayout *gridLayout_10;
    QGridLayout *gridLayout_13;
    QLabel *label123;
    QLabel *lblUnit;
    QLineEdit *edtLCD;
    QGridLayout *gridLayout_12;
    QLabel *lblTestTime;
    QLabel *lblStoreNum;
    QLabel *lblDatetime;
    QTableWidget *twParam;
    QGridLayout *gridLayout_11;
    QLabel *lblAbsorptionRatio;
    QLabel *lblTestCurrent;
    QFrame *frameHeader;
    QHBoxLayout *horizontalLayout_3;
    QLabel *lblH1;
    QLabel *lblH2;
    QLabel *lblH3;
    QLabel *lblH4;
    QLabel *lblH5;
    QSpacerItem *verticalSpacer;
    QWidget *page_2;
    QGridLayout *gridLayout_9;
    QLineEdit *edtLCDVolt;
    QLabel *lblVoltUnit;
    QLabel *label_2;

    // Record dock: page 0 resistance, page 1 voltage.
    QDockWidget *dwRecord;
    QWidget *dockWidgetContents_4;
    QGridLayout *gridLayout;
    QVBoxLayout *verticalLayout;
    QToolBar *tbRecord;
    QStackedWidget *stackedWgtTable;
    QWidget *page_3;
    QGridLayout *gridLayout_3;
    QTableView *tv;
    QWidget *page_4;
    QGridLayout *gridLayout_5;
    QTableView *tvVolt;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);
};
