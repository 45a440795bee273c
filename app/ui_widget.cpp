#include "ui_widget.h"

#include "chart/dmmchart.h"
#include "renderedicon.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

template<typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QAction *makeAction(QMainWindow *window, const char *name, const char *icon = nullptr,
                    bool checkable = false)
{
    auto *action = named(new QAction(window), name);
    action->setCheckable(checkable);
    if (icon)
        action->setIcon(renderedIcon(QString::fromLatin1(icon)));
    return action;
}

// A size policy with no stretch that keeps the widget's height-for-width flag.
void setPolicy(QWidget *widget, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    QSizePolicy policy(horizontal, vertical);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    widget->setSizePolicy(policy);
}

QGridLayout *makeGrid(QWidget *owner, const char *name, int spacing, int margin)
{
    auto *layout = named(new QGridLayout(owner), name);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margin, margin, margin, margin);
    return layout;
}

QGridLayout *nestedGrid(const char *name, int spacing)
{
    auto *layout = named(new QGridLayout(), name);
    layout->setSpacing(spacing);
    return layout;
}

QToolBar *dockToolBar(QWidget *owner, const char *name)
{
    auto *toolBar = named(new QToolBar(owner), name);
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(32, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setFloatable(false);
    return toolBar;
}

// A stacked-widget page whose grid holds one widget edge to edge.
QWidget *fullPage(const char *name, const char *layoutName, QGridLayout **layout)
{
    auto *page = named(new QWidget(), name);
    *layout = makeGrid(page, layoutName, 0, 0);
    return page;
}

DMMChart *makeChart(QWidget *parent, const char *name)
{
    auto *chart = named(new DMMChart(parent), name);
    setPolicy(chart, QSizePolicy::Preferred, QSizePolicy::Expanding);
    chart->setFrameShape(QFrame::StyledPanel);
    chart->setFrameShadow(QFrame::Raised);
    return chart;
}

QTableView *makeTableView(QWidget *parent, const char *name)
{
    auto *view = named(new QTableView(parent), name);
    setPolicy(view, QSizePolicy::Minimum, QSizePolicy::Preferred);
    view->setMinimumSize(QSize(400, 0));
    return view;
}

QLineEdit *makeReadOut(QWidget *parent, const char *name, QSizePolicy::Policy horizontal)
{
    auto *edit = named(new QLineEdit(parent), name);
    setPolicy(edit, horizontal, QSizePolicy::Fixed);
    edit->setMinimumSize(QSize(200, 50));
    edit->setMaximumSize(QSize(100, 16777215));
    QFont font;
    font.setPointSize(20);
    font.setBold(true);
    font.setWeight(75);
    edit->setFont(font);
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setFrame(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setReadOnly(true);
    return edit;
}

QLabel *makeIndicator(QWidget *parent, const char *name)
{
    auto *label = named(new QLabel(parent), name);
    label->setMinimumSize(QSize(0, 38));
    label->setFrameShape(QFrame::NoFrame);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *makeHeaderLabel(QWidget *parent, const char *name)
{
    auto *label = named(new QLabel(parent), name);
    setPolicy(label, QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

} // namespace

void Ui_Widget::setupUi(QMainWindow *window)
{
    // The icons are compiled into the program's static library; nothing else
    // refers to them, so the linker keeps them only through this call.
    Q_INIT_RESOURCE(icons);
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

    centralWidget = named(new QWidget(window), "centralWidget");
    window->setCentralWidget(centralWidget);

    menuBar = named(new QMenuBar(window), "menuBar");
    menuBar->setGeometry(QRect(0, 0, 721, 22));
    window->setMenuBar(menuBar);

    mainToolBar = named(new QToolBar(window), "mainToolBar");
    mainToolBar->setIconSize(QSize(16, 16));
    mainToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mainToolBar->setFloatable(true);
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);

    statusBar = named(new QStatusBar(window), "statusBar");
    window->setStatusBar(statusBar);

    // Chart dock.
    dwChart = named(new QDockWidget(window), "dwChart");
    setPolicy(dwChart, QSizePolicy::Preferred, QSizePolicy::Preferred);
    dwChart->setMinimumSize(QSize(200, 142));
    dockWidgetContents_2 = named(new QWidget(), "dockWidgetContents_2");
    setPolicy(dockWidgetContents_2, QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout_2 = makeGrid(dockWidgetContents_2, "gridLayout_2", 6, 11);
    verticalLayout_2 = named(new QVBoxLayout(), "verticalLayout_2");
    verticalLayout_2->setSpacing(1);
    tbChart = dockToolBar(dockWidgetContents_2, "tbChart");
    verticalLayout_2->addWidget(tbChart);
    stackedWgtChart = named(new QStackedWidget(dockWidgetContents_2), "stackedWgtChart");
    page_5 = fullPage("page_5", "gridLayout_6", &gridLayout_6);
    chart = makeChart(page_5, "chart");
    gridLayout_6->addWidget(chart, 0, 0, 1, 1);
    stackedWgtChart->addWidget(page_5);
    page_6 = fullPage("page_6", "gridLayout_7", &gridLayout_7);
    chartVolt = makeChart(page_6, "chartVolt");
    gridLayout_7->addWidget(chartVolt, 0, 0, 1, 1);
    stackedWgtChart->addWidget(page_6);
    verticalLayout_2->addWidget(stackedWgtChart);
    gridLayout_2->addLayout(verticalLayout_2, 0, 0, 1, 1);
    dwChart->setWidget(dockWidgetContents_2);
    window->addDockWidget(Qt::RightDockWidgetArea, dwChart);

    // Display dock, of fixed size.
    dwLCD = named(new QDockWidget(window), "dwLCD");
    setPolicy(dwLCD, QSizePolicy::Preferred, QSizePolicy::Preferred);
    dwLCD->setMinimumSize(QSize(430, 320));
    dwLCD->setMaximumSize(QSize(430, 320));
    dockWidgetContents_3 = named(new QWidget(), "dockWidgetContents_3");
    gridLayout_4 = makeGrid(dockWidgetContents_3, "gridLayout_4", 1, 3);
    stackedWgtDisplay = named(new QStackedWidget(dockWidgetContents_3), "stackedWgtDisplay");

    page = named(new QWidget(), "page");
    gridLayout_8 = makeGrid(page, "gridLayout_8", 6, 0);
    gridLayout_10 = nestedGrid("gridLayout_10", 1);

    gridLayout_13 = nestedGrid("gridLayout_13", 6);
    label123 = named(new QLabel(page), "label123");
    setPolicy(label123, QSizePolicy::Fixed, QSizePolicy::Fixed);
    label123->setMinimumSize(QSize(60, 0));
    gridLayout_13->addWidget(label123, 0, 0, 1, 1);
    lblUnit = named(new QLabel(page), "lblUnit");
    setPolicy(lblUnit, QSizePolicy::Fixed, QSizePolicy::Fixed);
    lblUnit->setMinimumSize(QSize(60, 0));
    lblUnit->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignBottom);
    gridLayout_13->addWidget(lblUnit, 0, 2, 1, 1);
    edtLCD = makeReadOut(page, "edtLCD", QSizePolicy::Fixed);
    gridLayout_13->addWidget(edtLCD, 0, 1, 1, 1);
    gridLayout_10->addLayout(gridLayout_13, 2, 0, 1, 1);

    gridLayout_12 = nestedGrid("gridLayout_12", 6);
    gridLayout_12->setHorizontalSpacing(0);
    gridLayout_12->setContentsMargins(1, 3, 1, 3);
    lblTestTime = makeIndicator(page, "lblTestTime");
    gridLayout_12->addWidget(lblTestTime, 0, 1, 1, 1);
    lblStoreNum = makeIndicator(page, "lblStoreNum");
    gridLayout_12->addWidget(lblStoreNum, 0, 0, 1, 1);
    lblDatetime = makeIndicator(page, "lblDatetime");
    gridLayout_12->addWidget(lblDatetime, 0, 2, 1, 1);
    gridLayout_10->addLayout(gridLayout_12, 4, 0, 1, 1);

    twParam = named(new QTableWidget(page), "twParam");
    setPolicy(twParam, QSizePolicy::Expanding, QSizePolicy::Preferred);
    gridLayout_10->addWidget(twParam, 5, 0, 1, 1);

    gridLayout_11 = nestedGrid("gridLayout_11", 6);
    lblAbsorptionRatio = named(new QLabel(page), "lblAbsorptionRatio");
    lblAbsorptionRatio->setMinimumSize(QSize(0, 60));
    gridLayout_11->addWidget(lblAbsorptionRatio, 0, 0, 1, 1);
    lblTestCurrent = named(new QLabel(page), "lblTestCurrent");
    lblTestCurrent->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    gridLayout_11->addWidget(lblTestCurrent, 0, 1, 1, 1);
    gridLayout_10->addLayout(gridLayout_11, 3, 0, 1, 1);

    frameHeader = named(new QFrame(page), "frameHeader");
    setPolicy(frameHeader, QSizePolicy::Expanding, QSizePolicy::Fixed);
    frameHeader->setMinimumSize(QSize(0, 30));
    frameHeader->setFrameShape(QFrame::StyledPanel);
    frameHeader->setFrameShadow(QFrame::Raised);
    horizontalLayout_3 = named(new QHBoxLayout(frameHeader), "horizontalLayout_3");
    horizontalLayout_3->setSpacing(6);
    horizontalLayout_3->setContentsMargins(6, 1, 6, 1);
    lblH1 = makeHeaderLabel(frameHeader, "lblH1");
    lblH1->setAlignment(Qt::AlignCenter);
    horizontalLayout_3->addWidget(lblH1);
    lblH2 = makeHeaderLabel(frameHeader, "lblH2");
    horizontalLayout_3->addWidget(lblH2);
    lblH3 = makeHeaderLabel(frameHeader, "lblH3");
    horizontalLayout_3->addWidget(lblH3);
    lblH4 = makeHeaderLabel(frameHeader, "lblH4");
    horizontalLayout_3->addWidget(lblH4);
    lblH5 = makeHeaderLabel(frameHeader, "lblH5");
    horizontalLayout_3->addWidget(lblH5);
    gridLayout_10->addWidget(frameHeader, 1, 0, 1, 1);

    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout_10->addItem(verticalSpacer, 6, 0, 1, 1);
    gridLayout_8->addLayout(gridLayout_10, 0, 0, 1, 1);
    stackedWgtDisplay->addWidget(page);

    page_2 = named(new QWidget(), "page_2");
    gridLayout_9 = makeGrid(page_2, "gridLayout_9", 6, 11);
    edtLCDVolt = makeReadOut(page_2, "edtLCDVolt", QSizePolicy::Expanding);
    gridLayout_9->addWidget(edtLCDVolt, 0, 1, 1, 1);
    lblVoltUnit = named(new QLabel(page_2), "lblVoltUnit");
    setPolicy(lblVoltUnit, QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout_9->addWidget(lblVoltUnit, 0, 2, 1, 1);
    label_2 = named(new QLabel(page_2), "label_2");
    setPolicy(label_2, QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout_9->addWidget(label_2, 0, 0, 1, 1);
    stackedWgtDisplay->addWidget(page_2);

    gridLayout_4->addWidget(stackedWgtDisplay, 0, 0, 1, 1);
    dwLCD->setWidget(dockWidgetContents_3);
    window->addDockWidget(Qt::LeftDockWidgetArea, dwLCD);

    // Record dock.
    dwRecord = named(new QDockWidget(window), "dwRecord");
    setPolicy(dwRecord, QSizePolicy::Preferred, QSizePolicy::Expanding);
    dockWidgetContents_4 = named(new QWidget(), "dockWidgetContents_4");
    setPolicy(dockWidgetContents_4, QSizePolicy::Preferred, QSizePolicy::Preferred);
    gridLayout = makeGrid(dockWidgetContents_4, "gridLayout", 1, 1);
    verticalLayout = named(new QVBoxLayout(), "verticalLayout");
    verticalLayout->setSpacing(1);
    tbRecord = dockToolBar(dockWidgetContents_4, "tbRecord");
    verticalLayout->addWidget(tbRecord);
    stackedWgtTable = named(new QStackedWidget(dockWidgetContents_4), "stackedWgtTable");
    page_3 = fullPage("page_3", "gridLayout_3", &gridLayout_3);
    tv = makeTableView(page_3, "tv");
    gridLayout_3->addWidget(tv, 0, 0, 1, 1);
    stackedWgtTable->addWidget(page_3);
    page_4 = fullPage("page_4", "gridLayout_5", &gridLayout_5);
    tvVolt = makeTableView(page_4, "tvVolt");
    gridLayout_5->addWidget(tvVolt, 0, 0, 1, 1);
    stackedWgtTable->addWidget(page_4);
    verticalLayout->addWidget(stackedWgtTable);
    gridLayout->addLayout(verticalLayout, 0, 0, 1, 1);
    dwRecord->setWidget(dockWidgetContents_4);
    window->addDockWidget(Qt::LeftDockWidgetArea, dwRecord);

    mainToolBar->addAction(actionConnect);
    mainToolBar->addAction(actionDisconnect);
    mainToolBar->addAction(actionOption);
    tbChart->addAction(actionSaveImage);
    tbChart->addAction(actionDelete);
    tbRecord->addAction(actionDelete);
    tbRecord->addAction(actionExport);

    retranslateUi(window);

    stackedWgtChart->setCurrentIndex(0);
    stackedWgtDisplay->setCurrentIndex(0);
    stackedWgtTable->setCurrentIndex(0);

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
    dwChart->setWindowTitle(tr("Chart"));
    dwLCD->setWindowTitle(tr("Display"));
    label123->setText(QString());
    lblUnit->setText(QString());
    lblTestTime->setText(QString());
    lblStoreNum->setText(tr("Store\n000/999"));
    lblDatetime->setText(tr("2019-01-01\n00:00:00"));
    lblAbsorptionRatio->setText(QString());
    lblTestCurrent->setText(QString());
    lblH1->setText(QString());
    lblH2->setText(QString());
    lblH3->setText(QString());
    lblH4->setText(QString());
    lblH5->setText(QString());
    label_2->setText(QString());
    lblVoltUnit->setText(tr("V"));
    dwRecord->setWindowTitle(tr("Record"));
}
