#include "widget.h"

#include "chart/dmmchart.h"
#include "dockminimums.h"
#include "export/exporttable.h"
#include "journal/journalformat.h"
#include "journal/journalreader.h"
#include "journal/recordingjournal.h"
#include "journal/settingsleftovers.h"
#include "measure/datamodel.h"
#include "measure/datamodelvolt.h"
#include "measure/livedisplay.h"
#include "measure/recordingrules.h"
#include "measure/recordrowheader.h"
#include "measure/repaintpacer.h"
#include "optiondialog.h"
#include "platform/manualopener.h"
#include "platform/platformnames.h"
#include "platform/savedialog.h"
#include "platform/tablecolumns.h"
#include "platform/windowicon.h"
#include "pluginbindings.h"
#include "settingsfile.h"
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
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

// A reading whose texts in the record tables are as wide as readings get:
// the widest unit and type, four-digit voltages; digits are all one width.
DmmData *widestReading(int mode)
{
    auto *data = new DmmData;
    data->setMode(mode);
    data->setSource(0);
    const QDateTime time(QDate(2000, 10, 20), QTime(20, 20, 20));
    data->setTimestamp(time);
    data->setMeterDateTime(time);
    data->setValueText(QStringLiteral("00.00"));
    data->setUnitPrefix(QStringLiteral("M"));
    data->setOutputVoltage(1000);
    data->setIsDc(true);
    return data;
}

// The width a column's title and its text in a row need, as the view's
// header and delegate lay them out; a cell leaves its last pixel to the grid.
int neededWidth(const QTableView *view, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    const int text = view->itemDelegate()->sizeHint(option, index).width() + (view->showGrid() ? 1 : 0);
    return std::max(text, view->horizontalHeader()->sectionSizeHint(index.column()));
}

} // namespace

Widget::Widget(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_Widget)
{
    ui->setupUi(this);
    dockMinimums = std::make_unique<DockMinimums>(*this);
    setWindowIcon(Platform::windowIcon());
    const bool bound = loadPlugins();
    if (!bound)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    initObj();
    initWidget();
    initSelf();
    initConnec();

    // A program that quits at once leaves the last run's journal alone.
    if (bound)
        startJournal();
}

void Widget::startJournal()
{
    // The last run's rows are back before any new reading can come.
    const QString folder = QCoreApplication::applicationDirPath();
    JournalContents left = journal->start(folder);
    recoverRows(left);
    removeSettingsLeftovers(folder, *journal);
    if (journal->failure() != JournalFile::Error::None)
        showJournalFailure();
    connect(journal, &RecordingJournal::failed, this, &Widget::showJournalFailure);
}

Widget::~Widget()
{
    if (dmm)
        dmm->close();
    // The program ends under its own control: nothing is left to recover.
    journal->discard();
    delete ui;
}

void Widget::closeEvent(QCloseEvent *event)
{
    if (dmm)
        dmm->close();
    saveSettings();
    // Only after options.xml is written: until then the journal tells other
    // programs in the folder that this one is running.
    journal->discard();
    QMainWindow::closeEvent(event);
}

void Widget::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (settingsRestored)
        return;
    settingsRestored = true;
    restoreSettings();
    // The default geometry and a restored one alike; the frame is known now.
    keepOnScreen(*this, *dockMinimums);
    connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen *screen) {
        if (screen)
            fitDockMinimums(*this, *dockMinimums, *screen);
    });
    if (!recoveryMessage.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            // Laid out by now: the last recovered rows in view, as while recording.
            ui->tv->scrollToBottom();
            ui->tvVolt->scrollToBottom();
            QMessageBox::information(this, QString(), recoveryMessage, QMessageBox::Ok);
        });
    }
}

void Widget::initObj()
{
    // The models share the window's lifetime, which is the process's.
    model = new DataModel(this);
    modelVolt = new DataModelVolt(this);
    journal = new RecordingJournal(this);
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
    DataModel resistanceSample(nullptr);
    resistanceSample.appendRecord(widestReading(0));
    setUpTableView(ui->tv, model, resistanceSample, {60, 135, 60, 40, 60, 43});
    DataModelVolt voltageSample(nullptr);
    voltageSample.appendRecord(widestReading(1));
    setUpTableView(ui->tvVolt, modelVolt, voltageSample, {60, 135, 60, 40});
    ui->actionConnect->setEnabled(uartBridge && uartBridge->deviceCount() > 0);
    setUpChart(ui->chart, tr("Value(M)"));
    setUpChart(ui->chartVolt, tr("Value(V)"));
    chart = ui->chart;
    chartVolt = ui->chartVolt;
    // A fast stream of rows is painted a bounded number of times a second.
    new RepaintPacer(model, {ui->tv, ui->chart}, this);
    new RepaintPacer(modelVolt, {ui->tvVolt, ui->chartVolt}, this);

    // A stretching spacer pushes Manual and Close to the far end.
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->mainToolBar->addWidget(spacer);
    ui->mainToolBar->addAction(ui->actionManual);
    ui->mainToolBar->addAction(ui->actionClose);

    LiveDisplay::setUpParameterTable(ui->twParam);
}

void Widget::setUpTableView(QTableView *view, QAbstractItemModel *tableModel,
                            const QAbstractItemModel &sample, std::initializer_list<int> columnWidths)
{
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    view->horizontalHeader()->setSectionsClickable(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setVerticalHeader(new RecordRowHeader(view));
    // Scrolled by pixel: per item, every scroll to the bottom after an
    // appended row makes the row header add up all row positions again,
    // which grows with the table.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setModel(tableModel);
    int column = 0;
    for (int width : columnWidths) {
        view->setColumnWidth(column, Platform::recordColumnWidth(width, neededWidth(view, sample.index(0, column))));
        ++column;
    }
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

QString Widget::settingsPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml");
}

void Widget::saveSettings()
{
    if (!myDmm)
        return;
    if (!SettingsFile(*this, *myDmm).save(settingsPath()))
        warnFileNotWritten();
}

void Widget::warnFileNotWritten()
{
    QMessageBox::warning(this, QString(), tr("Can not open file."), QMessageBox::Ok);
}

void Widget::restoreSettings()
{
    if (myDmm)
        SettingsFile(*this, *myDmm).restore(settingsPath());
}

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
    } else if (action == ui->actionOption) {
        editOptions();
    } else if (action == ui->actionClose) {
        close();
    }
}

void Widget::editOptions()
{
    if (!myDmm)
        return;
    const std::unique_ptr<OptionDialog> dialog(new OptionDialog(this));
    dialog->fillFrom(*myDmm);
    if (dialog->exec() == QDialog::Accepted)
        dialog->writeTo(*myDmm);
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

void Widget::on_actionExport_triggered()
{
    const QStringList headers{QStringLiteral("No."), QStringLiteral("Time"), QStringLiteral("Value"),
                              QStringLiteral("Unit"), QStringLiteral("Voltage"), QStringLiteral("Type")};
    if (ui->stackedWgtTable->currentIndex() == 0)
        exportTable(this, model, headers);
    else
        exportTable(this, modelVolt, headers.mid(0, 4));
}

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

void Widget::on_actionDelete_triggered()
{
    if (QMessageBox::question(this, QString(), tr("Are you sure you want to delete this data?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    const bool resistance = ui->stackedWgtTable->currentIndex() == 0;
    if (resistance) {
        model->clearRecords();
        chart->clearPoints();
    } else {
        modelVolt->clearRecords();
        chartVolt->clearPoints();
    }
    journal->tableCleared(resistance ? RecordTable::Resistance : RecordTable::Voltage,
                          model->rowCount() == 0 && modelVolt->rowCount() == 0);
}

void Widget::on_actionPrint_triggered() {}

void Widget::on_actionSaveImage_triggered()
{
    // The chart on screen now: a reading of the other kind that turns the
    // page while the dialog is open does not change what is saved.
    DMMChart *shown = ui->stackedWgtChart->currentIndex() == 0 ? chart : chartVolt;
    const QString filter = QStringLiteral("JPEG File(*.jpg)");
    const QString path = Platform::savePath(
        QFileDialog::getSaveFileName(this, tr("Export the chart to a JPEG file."), QString(), filter),
        filter);
    if (path.isEmpty())
        return;
    if (!shown->saveImage(path)) {
        warnFileNotWritten();
        return;
    }
    QMessageBox::information(this, QString(), tr("The chart is exported successfully."), QMessageBox::Ok);
}

void Widget::slotMessage(QString msg)
{
    Q_UNUSED(msg)
}

void Widget::slotDmmDisplay(DmmData *data)
{
    if (!data)
        return;
    // Every path below either hands the record to a table or destroys it.
    std::unique_ptr<DmmData> record(data);
    showPage(data->mode() == 1 ? 1 : 0);

    switch (readingKind(*data)) {
    case ReadingKind::LiveResistance:
        updateDisplay(data);
        if (myDmm && admitLiveReading(*myDmm, model->rowCount(), data->valueText(), lastRecordedText))
            recordReading(record.release(), model, ui->tv, chart);
        break;
    case ReadingKind::Voltage:
        updateDisplay(data);
        if (myDmm && admitLiveReading(*myDmm, modelVolt->rowCount(), data->valueText(), lastRecordedText))
            recordReading(record.release(), modelVolt, ui->tvVolt, chartVolt);
        break;
    case ReadingKind::StoredResistance:
        if (recoveredStored.isEmpty() || !recoveredStored.contains(JournalFormat::storedIdentity(*data)))
            recordReading(record.release(), model, ui->tv, chart);
        break;
    case ReadingKind::Invalid:
        break;
    }
}

// The display, table and chart pages of resistance (0) or voltage (1).
void Widget::showPage(int page)
{
    for (QStackedWidget *pages : {ui->stackedWgtDisplay, ui->stackedWgtTable, ui->stackedWgtChart})
        pages->setCurrentIndex(page);
}

void Widget::updateDisplay(const DmmData *data)
{
    if (data->mode() == 1)
        LiveDisplay::showVoltage(*ui, *data);
    else
        LiveDisplay::showResistance(*ui, *data);
}

void Widget::recordReading(DmmData *data, RecordModel *table, QTableView *view, DMMChart *target)
{
    addRow(data, table, target);
    // With the system before the event loop turns: a killed process keeps it.
    journal->append(*data);
    view->scrollToBottom();
}

void Widget::addRow(DmmData *data, RecordModel *table, DMMChart *target)
{
    table->appendRecord(data);
    target->addPoint(chartPointOf(*data), 0);
}

void Widget::recoverRows(JournalContents &contents)
{
    for (JournalContents::Row &row : contents.rows) {
        DmmData *data = row.record.release();
        if (row.table == RecordTable::Voltage) {
            addRow(data, modelVolt, chartVolt);
        } else {
            addRow(data, model, chart);
        }
        // As recorded in this run: a stored reading is not imported again,
        // and skip-repeat compares with the last live row.
        if (readingKind(*data) == ReadingKind::StoredResistance)
            recoveredStored.insert(JournalFormat::storedIdentity(*data));
        else
            lastRecordedText = data->valueText();
    }
    // The pages of the last row's kind, as its reading turned them.
    if (!contents.rows.empty())
        showPage(contents.rows.back().table == RecordTable::Voltage ? 1 : 0);
    const int count = int(contents.rows.size());
    if (contents.damaged)
        recoveryMessage = tr("%1 readings of the last run were recovered; the rest of its record was damaged.").arg(count);
    else if (count > 0)
        recoveryMessage = tr("%1 readings of the last run were recovered.").arg(count);
}

void Widget::showJournalFailure()
{
    QString why;
    switch (journal->failure()) {
    case JournalFile::Error::DiskFull:
        why = tr("the disk is full");
        break;
    case JournalFile::Error::NotWritable:
        why = tr("the program's folder can not be written");
        break;
    case JournalFile::Error::InUse:
        why = tr("every journal in the program's folder is in use by another running meterview");
        break;
    default:
        why = tr("the journal file can not be written");
        break;
    }
    // A label of the status bar, not a message: the status tips of menus
    // and buttons replace messages and clear them again.
    auto *label = new QLabel(tr("Readings are kept in memory only, not on disk: %1.").arg(why));
    label->setObjectName(QStringLiteral("lblJournal"));
    statusBar()->addWidget(label, 1);
}
