#include "widget.h"

#include "chart/dmmchart.h"
#include "measure/datamodel.h"
#include "measure/datamodelvolt.h"
#include "platform/manualopener.h"
#include "platform/platformnames.h"
#include "pluginbindings.h"
#include "ui_widget.h"
#include "windowgeometry.h"

#include <dmmdata.h>
#include <idmm.h>
#include <imydmm.h>
#include <isserialdevice.h>
#include <iuartbridge.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QHeaderView>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

Widget::Widget(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_Widget)
{
    ui->setupUi(this);
    if (!loadPlugins())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    initObj();
    initWidget();
    initSelf();
    initConnec();
}

Widget::~Widget()
{
    if (dmm)
        dmm->close();
    delete ui;
}

void Widget::closeEvent(QCloseEvent *event)
{
    if (dmm)
        dmm->close();
    saveSettings();
    QMainWindow::closeEvent(event);
}

void Widget::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    restoreSettings();
}

void Widget::initObj()
{
    // The models share the window's lifetime, which is the process's.
    model = new DataModel(this);
    modelVolt = new DataModelVolt(this);
    if (uartBridge) {
        uartBridge->init(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                         + Platform::vendorLibraryFileName());
    }
}

bool Widget::loadPlugins()
{
    const PluginBindings bindings = bindPlugins(QCoreApplication::applicationDirPath());
    serialDevice = bindings.serialDevice;
    uartBridge = bindings.uartBridge;
    dmm = bindings.dmm;
    myDmm = bindings.myDmm;
    return bindings.complete();
}

void Widget::initConnec()
{
    if (dmm) {
        QObject *meter = dmm->object();
        connect(meter, SIGNAL(opened()), this, SLOT(slotDmmOpened()));
        connect(meter, SIGNAL(closed()), this, SLOT(slotDmmClosed()));
        connect(meter, SIGNAL(message(QString)), this, SLOT(slotMessage(QString)));
        connect(meter, SIGNAL(display( DmmData *)), this, SLOT(slotDmmDisplay(DmmData*)));
    }
    if (serialDevice)
        connect(serialDevice->object(), SIGNAL(usbRefreshed(int)), this, SLOT(slotUSBRefreshed(int)));

    for (QAction *action : {ui->actionConnect, ui->actionDisconnect, ui->actionOption, ui->actionClose})
        connect(action, &QAction::triggered, this, &Widget::slotAction);
}

void Widget::initWidget()
{
    ui->stackedWgtDisplay->setCurrentIndex(0);
    ui->stackedWgtTable->setCurrentIndex(0);
    ui->stackedWgtChart->setCurrentIndex(0);
    setUpTableView(ui->tv, model, {60, 135, 60, 40, 60, 43});
    setUpTableView(ui->tvVolt, modelVolt, {60, 135, 60, 40});
    ui->actionConnect->setEnabled(uartBridge && uartBridge->deviceCount() > 0);
    setUpChart(ui->chart, tr("Value(M)"));
    setUpChart(ui->chartVolt, tr("Value(V)"));
    chart = ui->chart;
    chartVolt = ui->chartVolt;

    // A stretching spacer pushes Manual and Close to the far end.
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->mainToolBar->addWidget(spacer);
    ui->mainToolBar->addAction(ui->actionManual);
    ui->mainToolBar->addAction(ui->actionClose);
}

void Widget::setUpTableView(QTableView *view, QAbstractItemModel *tableModel,
                            std::initializer_list<int> columnWidths)
{
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    view->horizontalHeader()->setSectionsClickable(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setModel(tableModel);
    int column = 0;
    for (int width : columnWidths)
        view->setColumnWidth(column++, width);
}

void Widget::setUpChart(DMMChart *target, const QString &yAxisTitle)
{
    target->setLeftMargin(70);
    target->setBottomMargin(50);
    target->setYAxisTitle(yAxisTitle);
    target->setXAxisTitle(tr("Time"));
    target->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    target->setLabelPrecision(2);
}

void Widget::initSelf()
{
    setWindowTitle(QStringLiteral("%1 v%2 ").arg(QStringLiteral("HX402R")).arg(QStringLiteral("1.00")));
    resize(1000, 600);
    move(centredOrigin(QApplication::desktop()->size(), size()));
    if (QWidget *central = takeCentralWidget())
        delete central;
    setDockNestingEnabled(true);
    ui->mainToolBar->setWindowTitle(QStringLiteral("Toolbar"));
}

void Widget::saveSettings() {}

void Widget::restoreSettings() {}

void Widget::slotAction()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    if (action == ui->actionConnect) {
        if (dmm && !dmm->open(serialDevice))
            QMessageBox::critical(this, QString(), tr("Failed to open device."), QMessageBox::Ok);
    } else if (action == ui->actionDisconnect) {
        if (dmm)
            dmm->close();
    } else if (action == ui->actionClose) {
        close();
    }
}

void Widget::slotDmmOpened()
{
    ui->actionConnect->setEnabled(false);
    ui->actionDisconnect->setEnabled(!ui->actionConnect->isEnabled());
    ui->actionStart->setEnabled(true);
    ui->actionStop->setEnabled(false);
}

void Widget::slotDmmClosed()
{
    ui->actionConnect->setEnabled(true);
    ui->actionDisconnect->setEnabled(!ui->actionConnect->isEnabled());
    on_actionStop_triggered();
    ui->actionStart->setEnabled(false);
}

void Widget::slotUSBRefreshed(int num)
{
    ui->actionConnect->setEnabled(num > 0);
}

void Widget::on_actionManual_triggered()
{
    Platform::openDocument(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/Software User Manual.pdf"));
}

void Widget::on_actionExport_triggered() {}

void Widget::on_actionStart_triggered()
{
    started = true;
    ui->actionStart->setEnabled(false);
    ui->actionStop->setEnabled(started);
}

void Widget::on_actionStop_triggered()
{
    started = false;
    ui->actionStart->setEnabled(dmm && dmm->isOpen());
    ui->actionStop->setEnabled(started);
}

void Widget::on_actionDelete_triggered() {}

void Widget::on_actionPrint_triggered() {}

void Widget::on_actionSaveImage_triggered() {}

void Widget::slotMessage(QString msg)
{
    Q_UNUSED(msg)
}

void Widget::slotDmmDisplay(DmmData *data)
{
    delete data;
}
