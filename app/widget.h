#pragma once

#include <QMainWindow>
#include <QSet>

#include <initializer_list>
#include <memory>

class DataModel;
class DataModelVolt;
class DMMChart;
class DmmData;
class DockMinimums;
class IDmm;
class IMyDmm;
class ISerialDevice;
class IUartBridge;
class QAbstractItemModel;
class QTableView;
class RecordModel;
class RecordingJournal;
class Ui_Widget;
struct JournalContents;

// The main window: binds the plug-ins, shows the live reading, records it into
// the tables and charts, and keeps layout and settings in options.xml.
class Widget : public QMainWindow
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void initObj();
    bool loadPlugins();
    void initConnec();
    void initWidget();
    void initSelf();
    void saveSettings();
    void restoreSettings();
    void slotAction();
    void slotDmmOpened();
    void slotDmmClosed();
    void slotUSBRefreshed(int num);
    void on_actionManual_triggered();
    void on_actionExport_triggered();
    void on_actionStart_triggered();
    void on_actionStop_triggered();
    void on_actionDelete_triggered();
    void on_actionPrint_triggered();
    void on_actionSaveImage_triggered();
    void slotMessage(QString msg);
    void slotDmmDisplay(DmmData *data);

private:
    // The layout's column widths; sample holds a row of the widest texts.
    void setUpTableView(QTableView *view, QAbstractItemModel *tableModel,
                        const QAbstractItemModel &sample, std::initializer_list<int> columnWidths);
    void setUpChart(DMMChart *target, const QString &yAxisTitle);
    void showPage(int page);
    void updateDisplay(const DmmData *data);
    void recordReading(DmmData *data, RecordModel *table, QTableView *view, DMMChart *target);
    void addRow(DmmData *data, RecordModel *table, DMMChart *target);
    void startJournal();
    // Puts the rows the last run's journal holds back into the tables and
    // charts; the box that says how many comes at the first show.
    void recoverRows(JournalContents &contents);
    void showJournalFailure();
    void editOptions();
    // The warning for a file that could not be written.
    void warnFileNotWritten();
    static QString settingsPath();

    Ui_Widget *ui = nullptr;
    DMMChart *chart = nullptr;
    DMMChart *chartVolt = nullptr;
    DataModel *model = nullptr;
    DataModelVolt *modelVolt = nullptr;
    IDmm *dmm = nullptr;
    IMyDmm *myDmm = nullptr;
    ISerialDevice *serialDevice = nullptr;
    IUartBridge *uartBridge = nullptr;
    bool started = false;
    // The text of the last recorded reading of either kind, for skip-repeat.
    QString lastRecordedText;
    // The settings file is read at the first show only: a later show (after
    // a minimise, say) must not revert settings changed since.
    bool settingsRestored = false;
    // The docks' minimum sizes, which give way on a screen too small for the
    // window.
    std::unique_ptr<DockMinimums> dockMinimums;
    RecordingJournal *journal = nullptr;
    // What the recovery box says once the window is shown; empty: no box.
    QString recoveryMessage;
    // The stored readings the recovered tables hold, which the instrument
    // sends again at the next Connect.
    QSet<QByteArray> recoveredStored;
};
