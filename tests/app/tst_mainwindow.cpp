#include "chart/chartpoint.h"
#include "chart/dmmchart.h"
#include "platform/savedialog.h"
#include "childlookup.h"
#include "modalanswer.h"
#include "testrecords.h"
#include "widget.h"

#include <idmm.h>
#include <ifakemeter.h>
#include <imydmm.h>

#include <buildfiles.h>
#include <openeddocuments.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QLabel>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

using Tweak = std::function<void(DmmData *)>;
Q_DECLARE_METATYPE(Tweak)

// The main window's display panel, recording rules, Delete and the
// connection actions, driven through the fake meter plug-in.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    IFakeMeter *meter = nullptr;
    IDmm *meterConnection = nullptr;
    IMyDmm *settings = nullptr;
    std::unique_ptr<Widget> window;

    template<typename T>
    T *child(const char *name) const { return requireChild<T>(window.get(), name); }
    QString text(const char *name) const { return shownText(window.get(), name); }

    QAbstractItemModel *table(const char *view) const { return child<QTableView>(view)->model(); }

    QStringList column(const char *view, int col) const
    {
        QStringList cells;
        const QAbstractItemModel *m = table(view);
        for (int row = 0; row < m->rowCount(); ++row)
            cells << m->index(row, col).data().toString();
        return cells;
    }

    QList<int> pages() const
    {
        return {child<QStackedWidget>("stackedWgtDisplay")->currentIndex(),
                child<QStackedWidget>("stackedWgtTable")->currentIndex(),
                child<QStackedWidget>("stackedWgtChart")->currentIndex()};
    }

    // Readings written as kind:text; L live, S stored, V voltage, X a
    // resistance reading of source 2, M a reading of mode 2.
    void deliver(const QStringList &readings)
    {
        for (const QString &reading : readings) {
            const QChar kind = reading.at(0);
            const QString value = reading.mid(2);
            DmmData *data = kind == 'S' ? TestRecords::stored(value)
                          : kind == 'V' ? TestRecords::voltage(value)
                                        : TestRecords::live(value);
            if (kind == 'X')
                data->setSource(2);
            if (kind == 'M')
                data->setMode(2);
            meter->deliver(data);
        }
    }

    void answerDelete(QMessageBox::StandardButton answer, QString *question = nullptr)
    {
        answerNextModal([answer, question](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            if (question)
                *question = box->windowTitle() + '|' + box->text();
            box->button(answer)->click();
        });
        child<QAction>("actionDelete")->trigger();
    }

    QList<bool> actionStates() const
    {
        QList<bool> states;
        for (const char *name : {"actionConnect", "actionDisconnect", "actionStart", "actionStop"})
            states << child<QAction>(name)->isEnabled();
        return states;
    }

    static QString settingsPath()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml");
    }

    void showWindow()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Closes the window and answers the box that a failed save shows.
    QString closeAnsweringBoxes()
    {
        QString shown;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [&shown]() {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = QStringLiteral("%1|%2|%3").arg(box->windowTitle(), box->text())
                            .arg(box->icon() == QMessageBox::Warning);
                box->button(QMessageBox::Ok)->click();
            }
        });
        answerer.start(0);
        window->close();
        return shown;
    }

    // Saves the chart on screen through the file dialog; returns the message
    // boxes that follow, each as title|text|icon. whileOpen runs once the
    // dialog is up, before it is answered.
    QString saveImageAs(const QString &path, const std::function<void()> &whileOpen = {})
    {
        // A platform's native dialogs (Windows has them) are no widgets to answer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        QString shown;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, [this, &shown, path, whileOpen]() {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                if (whileOpen)
                    whileOpen();
                if (dialog->windowTitle() != QLatin1String("Export the chart to a JPEG file.")
                    || dialog->nameFilters() != QStringList{"JPEG File(*.jpg)"}) {
                    shown = QStringLiteral("wrong dialog");
                }
                if (path.isEmpty()) {
                    dialog->reject();
                } else {
                    // The user has agreed to replace a file of that name.
                    dialog->setOption(QFileDialog::DontConfirmOverwrite);
                    dialog->selectFile(path);
                    static_cast<QDialog *>(dialog)->accept();
                }
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                const QString icon = box->icon() == QMessageBox::Information ? QStringLiteral("information")
                                   : box->icon() == QMessageBox::Warning    ? QStringLiteral("warning")
                                                                             : QStringLiteral("other");
                shown += QStringLiteral("%1|%2|%3").arg(box->windowTitle(), box->text(), icon);
                if (box->parentWidget() != window.get())
                    shown += QStringLiteral(" (not on the main window)");
                box->button(QMessageBox::Ok)->click();
            }
        });
        answerer.start(0);
        child<QAction>("actionSaveImage")->trigger();
        return shown;
    }

    // The chart's ink (pixels clearly darker than white: lines, labels, grid)
    // in a reference image, and how much of it another image misses or adds,
    // away from the frame that only the widget draws. Brightness only: a
    // JPEG keeps it close, while it blurs the colours of thin lines.
    struct InkMatch
    {
        int ink = 0;    // the reference's ink pixels
        int missed = 0; // of those, the ones the image does not show within the tolerance
        int extra = 0;  // the image's ink where the reference is white
    };
    static InkMatch compareInk(const QImage &reference, const QImage &image, int tolerance)
    {
        InkMatch match;
        const QImage a = reference.convertToFormat(QImage::Format_RGB32);
        const QImage b = image.convertToFormat(QImage::Format_RGB32);
        const auto isInk = [](QRgb rgb) { return qGray(rgb) < 215; };
        for (int y = 2; y < a.height() - 2; ++y) {
            for (int x = 2; x < a.width() - 2; ++x) {
                const QRgb want = a.pixel(x, y);
                const QRgb got = b.pixel(x, y);
                const int distance = std::abs(qGray(want) - qGray(got));
                if (isInk(want)) {
                    ++match.ink;
                    match.missed += distance > tolerance ? 1 : 0;
                } else if (isInk(got) && distance > tolerance) {
                    ++match.extra;
                }
            }
        }
        return match;
    }

    void setDeviceCount(int count)
    {
        QVERIFY(QMetaObject::invokeMethod(window.get(), "slotUSBRefreshed", Q_ARG(int, count)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QPluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/") + pluginFileName("fakemeter"));
        QObject *instance = loader.instance();
        meter = qobject_cast<IFakeMeter *>(instance);
        meterConnection = qobject_cast<IDmm *>(instance);
        settings = qobject_cast<IMyDmm *>(instance);
        QVERIFY(meter && meterConnection && settings);
    }

    void init()
    {
        QDir(QCoreApplication::applicationDirPath()).rmdir(QStringLiteral("options.xml"));
        QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml"));
        meterConnection->close();
        meter->setOpenResult(true);
        settings->setInfinite(false);
        settings->setSamplePoints(100);
        settings->setSkipRepeat(false);
        settings->setSampleRate(0);
        window = std::make_unique<Widget>();
        meter->clearCalls();
    }

    void cleanup() { window.reset(); }

    void resistanceTexts_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        const Tweak none = [](DmmData *) {};
        const QString ohm(QChar(0x03A9));
        QTest::newRow("set voltage") << none << "lblH3" << "SET 500V";
        QTest::newRow("output voltage") << none << "lblH4" << "OUT 512V";
        QTest::newRow("value") << none << "edtLCD" << "12.5";
        QTest::newRow("unit") << none << "lblUnit" << "M" + ohm;
        QTest::newRow("kilohm") << Tweak([](DmmData *d) { d->setUnitPrefix("k"); }) << "lblUnit" << "k" + ohm;
        QTest::newRow("test current") << none << "lblTestCurrent" << "Test Current: 0.5mA";
        QTest::newRow("test current, general format")
            << Tweak([](DmmData *d) { d->setTestCurrent(1e6); d->setCurrentPrefix("u"); })
            << "lblTestCurrent" << "Test Current: 1e+06uA";
        QTest::newRow("date and time") << none << "lblDatetime" << "2019-02-03\n04:05:06";
        QTest::newRow("no indication keeps the store text") << none << "lblStoreNum" << "Store\n000/999";
        QTest::newRow("store location")
            << Tweak([](DmmData *d) { d->setStoreState(TestRecords::state(true, {0, 4, 2})); })
            << "lblStoreNum" << "Store\n42/999";
        QTest::newRow("load location")
            << Tweak([](DmmData *d) { d->setLoadState(TestRecords::state(true, {9, 9, 9})); })
            << "lblStoreNum" << "Load\n999/999";
        QTest::newRow("store wins over load")
            << Tweak([](DmmData *d) {
                   d->setStoreState(TestRecords::state(true, {1, 0, 0}));
                   d->setLoadState(TestRecords::state(true, {2, 0, 0}));
               })
            << "lblStoreNum" << "Store\n100/999";
        QTest::newRow("store without its digits is off")
            << Tweak([](DmmData *d) { d->setStoreState(TestRecords::state(true, {1})); })
            << "lblStoreNum" << "Store\n000/999";
    }

    void resistanceTexts()
    {
        QFETCH(Tweak, tweak);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        DmmData *data = TestRecords::live();
        tweak(data);
        const bool storeShown = data->storeState().active && data->storeState().values.size() >= 3;
        const bool loadShown = data->loadState().active && data->loadState().values.size() >= 3;
        meter->deliver(data);
        QCOMPARE(text(qPrintable(label)), expected);
        QCOMPARE(!child<QLabel>("lblStoreNum")->isHidden(), storeShown || loadShown);
    }

    void parameterTable_data()
    {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QStringList>("shownRows");
        QTest::addColumn<bool>("tableShown");
        QTest::newRow("nothing active") << Tweak([](DmmData *) {}) << QStringList{} << false;
        QTest::newRow("timer 5m0s")
            << Tweak([](DmmData *d) { d->setTimingState(TestRecords::state(true, {5, 0})); })
            << QStringList{"Timing: |5m0s|"} << true;
        QTest::newRow("compare 100 M pass")
            << Tweak([](DmmData *d) { d->setCompareState(TestRecords::state(true, {1, 0, 0, 0, 1})); })
            << QStringList{"Compare: |100 M|Pass"} << true;
        QTest::newRow("compare in G, fail")
            << Tweak([](DmmData *d) { d->setCompareState(TestRecords::state(true, {2, 5, 0, 1, 2})); })
            << QStringList{"Compare: |250 G|Fail"} << true;
        QTest::newRow("compare invalid")
            << Tweak([](DmmData *d) { d->setCompareState(TestRecords::state(true, {0, 0, 1, 7, 0})); })
            << QStringList{"Compare: |001 M|Invalid"} << true;
        QTest::newRow("verdict 3 leaves the cell empty")
            << Tweak([](DmmData *d) { d->setCompareState(TestRecords::state(true, {1, 0, 0, 0, 3})); })
            << QStringList{"Compare: |100 M|"} << true;
        QTest::newRow("ratios")
            << Tweak([](DmmData *d) { d->setAbsorptionRatio(150); d->setPolarizationIndex(7); })
            << QStringList{"AbsorptionRatio: |1.50|", "Polarization: |0.07|"} << true;
        QTest::newRow("polarization only")
            << Tweak([](DmmData *d) { d->setPolarizationIndex(-1234); })
            << QStringList{"Polarization: |-12.34|"} << true;
        QTest::newRow("timer without its digits is off")
            << Tweak([](DmmData *d) { d->setTimingState(TestRecords::state(true, {5})); })
            << QStringList{} << false;
        QTest::newRow("compare without its digits is off")
            << Tweak([](DmmData *d) { d->setCompareState(TestRecords::state(true, {1, 0, 0})); })
            << QStringList{} << false;
        QTest::newRow("empty lists")
            << Tweak([](DmmData *d) {
                   d->setTimingState(TestRecords::state(false, {}));
                   d->setCompareState(TestRecords::state(false, {}));
                   d->setAbsorptionRatio(200);
               })
            << QStringList{"AbsorptionRatio: |2.00|"} << true;
    }

    void parameterTable()
    {
        QFETCH(Tweak, tweak);
        QFETCH(QStringList, shownRows);
        QFETCH(bool, tableShown);
        DmmData *data = TestRecords::live();
        tweak(data);
        meter->deliver(data);
        auto *twParam = child<QTableWidget>("twParam");
        QCOMPARE(twParam->rowCount(), 4);
        QCOMPARE(twParam->columnCount(), 3);
        QStringList rows;
        for (int row = 0; row < 4; ++row) {
            if (!twParam->isRowHidden(row))
                rows << QStringList{twParam->item(row, 0)->text(), twParam->item(row, 1)->text(),
                                    twParam->item(row, 2)->text()}.join('|');
        }
        QCOMPARE(rows, shownRows);
        QCOMPARE(!twParam->isHidden(), tableShown);
    }

    void parameterTableSetUp()
    {
        auto *twParam = child<QTableWidget>("twParam");
        QCOMPARE(twParam->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(twParam->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(twParam->focusPolicy(), Qt::NoFocus);
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 3; ++col) {
                QCOMPARE(twParam->item(row, col)->textAlignment(), int(Qt::AlignRight | Qt::AlignBottom));
                QCOMPARE(twParam->item(row, col)->font().bold(), col > 0);
            }
        }
    }

    void voltageTexts_data()
    {
        QTest::addColumn<bool>("dc");
        QTest::addColumn<QString>("unit");
        QTest::newRow("AC") << false << "VAC";
        QTest::newRow("DC") << true << "VDC";
    }

    void voltageTexts()
    {
        QFETCH(bool, dc);
        QFETCH(QString, unit);
        meter->deliver(TestRecords::voltage(QStringLiteral("231.4"), dc));
        QCOMPARE(text("edtLCDVolt"), QStringLiteral("231.4"));
        QCOMPARE(text("lblVoltUnit"), unit);
        QCOMPARE(text("edtLCD"), QString()); // the resistance page is not touched
    }

    void pagesFollowEveryReading_data()
    {
        QTest::addColumn<QStringList>("readings");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("voltage") << QStringList{"V:1"} << QList<int>{1, 1, 1};
        QTest::newRow("stored after voltage") << QStringList{"V:1", "S:2"} << QList<int>{0, 0, 0};
        QTest::newRow("mode 2 after voltage") << QStringList{"V:1", "M:2"} << QList<int>{0, 0, 0};
        QTest::newRow("source 2 after voltage") << QStringList{"V:1", "X:2"} << QList<int>{0, 0, 0};
    }

    void pagesFollowEveryReading()
    {
        QFETCH(QStringList, readings);
        QFETCH(QList<int>, expected);
        settings->setSamplePoints(0); // nothing live is recorded; the pages still turn
        deliver(readings);
        QCOMPARE(pages(), expected);
    }

    void onlyLiveReadingsTouchThePanel()
    {
        deliver({"L:1.00", "S:3.30", "X:4.40", "M:5.50"});
        QCOMPARE(text("edtLCD"), QStringLiteral("1.00"));
        meter->deliver(nullptr); // ignored
        QCOMPARE(pages(), (QList<int>{0, 0, 0}));
    }

    void recordingRules_data()
    {
        QTest::addColumn<bool>("infinite");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("skipRepeat");
        QTest::addColumn<QStringList>("readings");
        QTest::addColumn<QStringList>("resistanceRows");
        QTest::addColumn<QStringList>("voltageRows");
        QTest::newRow("limit 3") << false << 3 << false << QStringList{"L:a", "L:b", "L:c", "L:d", "L:e"}
                                 << QStringList{"a", "b", "c"} << QStringList{};
        QTest::newRow("limit 0 still takes stored")
            << false << 0 << false << QStringList{"L:a", "S:s", "L:b", "V:v"}
            << QStringList{"s"} << QStringList{};
        QTest::newRow("three stored, then live")
            << false << 3 << false << QStringList{"S:x", "S:y", "S:z", "L:a", "L:b"}
            << QStringList{"x", "y", "z"} << QStringList{};
        QTest::newRow("stored beyond the limit")
            << false << 1 << false << QStringList{"L:a", "S:x", "S:y"}
            << QStringList{"a", "x", "y"} << QStringList{};
        QTest::newRow("infinite ignores the limit")
            << true << 0 << false << QStringList{"L:a", "L:b", "V:c"}
            << QStringList{"a", "b"} << QStringList{"c"};
        QTest::newRow("skip repeat") << false << 100 << true << QStringList{"L:1.00", "L:1.00", "L:1.01", "L:1.00"}
                                     << QStringList{"1.00", "1.01", "1.00"} << QStringList{};
        QTest::newRow("repeats kept without skip")
            << false << 100 << false << QStringList{"L:1.00", "L:1.00"}
            << QStringList{"1.00", "1.00"} << QStringList{};
        QTest::newRow("empty text at start is a repeat")
            << false << 100 << true << QStringList{"L:", "L:2"} << QStringList{"2"} << QStringList{};
        QTest::newRow("one text shared across kinds")
            << false << 100 << true << QStringList{"L:5", "V:5", "V:6", "L:6", "L:5"}
            << QStringList{"5", "5"} << QStringList{"6"};
        QTest::newRow("stored readings neither skip nor set the text")
            << false << 100 << true << QStringList{"L:5", "S:5", "S:5", "L:5", "L:7"}
            << QStringList{"5", "5", "5", "7"} << QStringList{};
        QTest::newRow("each table counts its own rows")
            << false << 1 << false << QStringList{"L:a", "V:b", "V:c", "L:d"}
            << QStringList{"a"} << QStringList{"b"};
        QTest::newRow("discarded readings") << false << 100 << false << QStringList{"X:a", "M:b"}
                                            << QStringList{} << QStringList{};
    }

    void recordingRules()
    {
        QFETCH(bool, infinite);
        QFETCH(int, limit);
        QFETCH(bool, skipRepeat);
        QFETCH(QStringList, readings);
        QFETCH(QStringList, resistanceRows);
        QFETCH(QStringList, voltageRows);
        settings->setInfinite(infinite);
        settings->setSamplePoints(limit);
        settings->setSkipRepeat(skipRepeat);
        deliver(readings);
        QCOMPARE(column("tv", 2), resistanceRows);
        QCOMPARE(column("tvVolt", 2), voltageRows);
        QCOMPARE(child<DMMChart>("chart")->hasData(), !resistanceRows.isEmpty());
        QCOMPARE(child<DMMChart>("chartVolt")->hasData(), !voltageRows.isEmpty());
    }

    // What a recorded reading puts on its chart: the instrument's own time for
    // a stored reading, the PC's for a live one (the two differ in every
    // reading here); resistance in megohms whatever its unit, voltage as it
    // is; and the read-out text.
    void chartPointOfEachReading_data()
    {
        QTest::addColumn<char>("kind");
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QString>("chartName");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("display");
        const QDateTime pcTime(QDate(2026, 5, 6), QTime(7, 8, 9));
        const QDateTime meterTime(QDate(2019, 2, 3), QTime(4, 5, 6));
        const QString ohm(QChar(0x03A9));
        const auto unit = [](int exponent, const char *prefix) {
            return Tweak([exponent, prefix](DmmData *d) {
                d->setUnitExponent(exponent);
                d->setUnitPrefix(QLatin1String(prefix));
            });
        };
        // A voltage reading's meter time and unit exponent are not its point's.
        const auto voltage = [meterTime](bool dc) {
            return Tweak([meterTime, dc](DmmData *d) {
                d->setMeterDateTime(meterTime);
                d->setUnitExponent(2);
                d->setIsDc(dc);
            });
        };
        QTest::newRow("live, megohms") << 'L' << unit(0, "M") << "chart" << pcTime << 12.5
                                       << "12.5M" + ohm + " 512V";
        QTest::newRow("stored, megohms") << 'S' << unit(0, "M") << "chart" << meterTime << 12.5
                                         << "12.5M" + ohm + " 512V";
        QTest::newRow("live, kilohms") << 'L' << unit(-1, "k") << "chart" << pcTime << 0.0125
                                       << "12.5k" + ohm + " 512V";
        QTest::newRow("live, gigohms") << 'L' << unit(1, "G") << "chart" << pcTime << 12500.0
                                       << "12.5G" + ohm + " 512V";
        QTest::newRow("stored, teraohms") << 'S' << unit(2, "T") << "chart" << meterTime << 12.5e6
                                          << "12.5T" + ohm + " 512V";
        QTest::newRow("voltage, AC") << 'V' << voltage(false) << "chartVolt" << pcTime << 12.5 << "12.5 VAC";
        QTest::newRow("voltage, DC") << 'V' << voltage(true) << "chartVolt" << pcTime << 12.5 << "12.5 VDC";
    }

    void chartPointOfEachReading()
    {
        QFETCH(char, kind);
        QFETCH(Tweak, tweak);
        QFETCH(QString, chartName);
        QFETCH(QDateTime, time);
        QFETCH(double, value);
        QFETCH(QString, display);
        const QString text = QStringLiteral("12.5");
        DmmData *data = kind == 'S' ? TestRecords::stored(text)
                      : kind == 'V' ? TestRecords::voltage(text)
                                    : TestRecords::live(text);
        tweak(data);
        meter->deliver(data);
        const QString otherName = chartName == QLatin1String("chart") ? QStringLiteral("chartVolt")
                                                                       : QStringLiteral("chart");
        QVERIFY(!child<DMMChart>(qPrintable(otherName))->hasData());
        const QVector<ChartPoint *> &points = child<DMMChart>(qPrintable(chartName))->points(0);
        QCOMPARE(points.size(), 1);
        QCOMPARE(points.at(0)->time, time);
        QCOMPARE(points.at(0)->value, value);
        QCOMPARE(points.at(0)->display.toString(), display);
    }

    void recordedRowsAreTheReadings()
    {
        deliver({"L:1.5", "S:2.5"});
        QCOMPARE(column("tv", 1), (QStringList{"2026-05-06 07:08:09", "2019-02-03 04:05:06"}));
        QCOMPARE(column("tv", 5), (QStringList{"Live", "Store"}));
        QCOMPARE(table("tv")->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Voltage"));
    }

    // Each recorded row is in full view at the bottom of its table, however
    // long the table has grown.
    void newRowScrolledIntoView()
    {
        showWindow();
        for (const char *view : {"tv", "tvVolt"}) {
            auto *tableView = child<QTableView>(view);
            for (int i = 0; i < 60; ++i) {
                deliver({QStringLiteral("%1:%2").arg(view == QLatin1String("tv") ? 'L' : 'V').arg(i)});
                const int last = tableView->model()->rowCount() - 1;
                const QRect row = tableView->visualRect(tableView->model()->index(last, 0));
                QVERIFY2(tableView->viewport()->rect().contains(row), qPrintable(QString::number(i)));
            }
            QVERIFY(tableView->verticalScrollBar()->value() > 0);
        }
    }

    // The row header looks as the one a QTableView makes for itself, which
    // measures its sections again after each new row: shown, as wide, rows as high;
    // with no rows, with more than the hundred it measures at either end,
    // and after the font or the style has changed under recorded rows.
    void rowHeaderLooksAsQtsOwn_data()
    {
        QTest::addColumn<QByteArray>("view");
        QTest::addColumn<int>("readings");
        QTest::addColumn<QString>("change");
        QTest::newRow("no rows") << QByteArray("tv") << 0 << QString();
        QTest::newRow("one row") << QByteArray("tv") << 1 << QString();
        QTest::newRow("250 rows") << QByteArray("tv") << 250 << QString();
        QTest::newRow("voltage rows") << QByteArray("tvVolt") << 3 << QString();
        QTest::newRow("font changed") << QByteArray("tv") << 3 << QString("font");
        QTest::newRow("style changed") << QByteArray("tv") << 3 << QString("style");
    }

    void rowHeaderLooksAsQtsOwn()
    {
        QFETCH(QByteArray, view);
        QFETCH(int, readings);
        QFETCH(QString, change);
        settings->setInfinite(true);
        showWindow();
        // Qt's own row header, over the same rows, through the same changes.
        auto *tableView = child<QTableView>(view.constData());
        QTableView reference(tableView->parentWidget());
        reference.setModel(tableView->model());
        reference.setGeometry(tableView->geometry());
        reference.show();
        for (int i = 0; i < readings; ++i)
            deliver({QStringLiteral("%1:%2").arg(view == "tv" ? 'L' : 'V').arg(i)});
        if (change == QLatin1String("font")) {
            QFont font = window->font();
            font.setPixelSize(3 * QFontInfo(font).pixelSize());
            window->setFont(font);
        } else if (change == QLatin1String("style")) {
            window->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 0 9px; }"));
        }

        const auto look = [](const QTableView &table) {
            const QHeaderView *header = table.verticalHeader();
            const int rows = table.model()->rowCount();
            return QStringLiteral("hidden %1, hint %2x%3, default row %4, last row %5, clickable %6, "
                                  "highlighted %7, resize mode %8")
                .arg(header->isHidden())
                .arg(header->sizeHint().width())
                .arg(header->sizeHint().height())
                .arg(header->defaultSectionSize())
                .arg(rows > 0 ? header->sectionSize(rows - 1) : -1)
                .arg(header->sectionsClickable())
                .arg(header->highlightSections())
                .arg(header->sectionResizeMode(0));
        };
        QCOMPARE(look(*tableView), look(reference));
        QTRY_COMPARE(tableView->verticalHeader()->width(), reference.verticalHeader()->width());
    }

    void deleteAsksAndClearsTheTableOnScreen_data()
    {
        QTest::addColumn<QStringList>("readings");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("resistanceRows");
        QTest::addColumn<int>("voltageRows");
        QTest::newRow("no keeps everything") << QStringList{"L:1", "V:2"} << int(QMessageBox::No) << 1 << 1;
        QTest::newRow("yes on the voltage page")
            << QStringList{"L:1", "V:2"} << int(QMessageBox::Yes) << 1 << 0;
        QTest::newRow("yes on the resistance page")
            << QStringList{"V:2", "L:1", "S:3"} << int(QMessageBox::Yes) << 0 << 1;
        QTest::newRow("yes with no rows") << QStringList{} << int(QMessageBox::Yes) << 0 << 0;
    }

    void deleteAsksAndClearsTheTableOnScreen()
    {
        QFETCH(QStringList, readings);
        QFETCH(int, answer);
        QFETCH(int, resistanceRows);
        QFETCH(int, voltageRows);
        deliver(readings);
        QString question;
        answerDelete(QMessageBox::StandardButton(answer), &question);
        QCOMPARE(question, QStringLiteral("|Are you sure you want to delete this data?"));
        QCOMPARE(table("tv")->rowCount(), resistanceRows);
        QCOMPARE(table("tvVolt")->rowCount(), voltageRows);
        QCOMPARE(child<DMMChart>("chart")->hasData(), resistanceRows > 0);
        QCOMPARE(child<DMMChart>("chartVolt")->hasData(), voltageRows > 0);
    }

    void recordingAfterDelete()
    {
        settings->setSamplePoints(2);
        settings->setSkipRepeat(true);
        deliver({"L:1", "L:2", "L:3"});
        QCOMPARE(column("tv", 2), (QStringList{"1", "2"}));
        answerDelete(QMessageBox::Yes);
        // The limit counts from the emptied table; the last recorded text survives.
        deliver({"L:2", "L:4", "L:5", "L:6"});
        QCOMPARE(column("tv", 2), (QStringList{"4", "5"}));
        QCOMPARE(column("tv", 0), (QStringList{"1", "2"}));
    }

    void actionStateTable()
    {
        using States = QList<bool>; // Connect, Disconnect, Start, Stop
        QCOMPARE(actionStates(), (States{false, false, true, true}));
        setDeviceCount(2);
        QCOMPARE(actionStates(), (States{true, false, true, true}));
        child<QAction>("actionConnect")->trigger();
        QCOMPARE(meter->calls().value(0), QStringLiteral("open"));
        QCOMPARE(actionStates(), (States{false, true, true, false}));
        child<QAction>("actionStart")->trigger();
        QCOMPARE(actionStates(), (States{false, true, false, true}));
        child<QAction>("actionStop")->trigger(); // Stop while open
        QCOMPARE(actionStates(), (States{false, true, true, false}));
        child<QAction>("actionStart")->trigger();
        meter->clearCalls();
        child<QAction>("actionDisconnect")->trigger();
        QCOMPARE(meter->calls().value(0), QStringLiteral("close"));
        QCOMPARE(actionStates(), (States{true, false, false, false}));
        setDeviceCount(0);
        QCOMPARE(actionStates(), (States{false, false, false, false}));
    }

    void failedConnectShowsTheBoxAndChangesNothing()
    {
        setDeviceCount(1);
        meter->setOpenResult(false);
        QString shown;
        answerNextModal([&shown](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            shown = QStringLiteral("%1|%2|%3|%4").arg(box->windowTitle(), box->text())
                        .arg(box->buttons().size()).arg(box->icon() == QMessageBox::Critical);
            box->button(QMessageBox::Ok)->click();
        });
        child<QAction>("actionConnect")->trigger();
        QCOMPARE(shown, QStringLiteral("|Failed to open device.|1|1"));
        QCOMPARE(actionStates(), (QList<bool>{true, false, true, true}));
    }

    void closeActionClosesLikeTheTitleBar()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        child<QAction>("actionClose")->trigger();
        QVERIFY(!window->isVisible());
        QCOMPARE(meter->calls().value(0), QStringLiteral("close"));
        QVERIFY(QFile::exists(settingsPath()));
    }

    void closeWritesTheSettingsAndStartRestoresThem()
    {
        showWindow();
        auto *dwChart = child<QDockWidget>("dwChart");
        window->addDockWidget(Qt::LeftDockWidgetArea, dwChart);
        settings->setSamplePoints(7);
        settings->setInfinite(true);
        settings->setSampleRate(250);
        settings->setSkipRepeat(true);
        QCOMPARE(closeAnsweringBoxes(), QString());

        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>\n"));
        QXmlStreamReader reader(xml);
        QStringList elements;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("options"))
                continue;
            const QString name = reader.name().toString();
            const QString value = reader.readElementText();
            elements << (name == QLatin1String("Geometry") || name == QLatin1String("State")
                             ? name + (value == value.toLower() ? QStringLiteral("=hex") : QStringLiteral("=HEX"))
                             : name + '=' + value);
        }
        QCOMPARE(elements, (QStringList{"Geometry=hex", "State=hex", "SamplePoints=7", "Infinite=1",
                                        "SampleRate=250", "SkipRepeat=1"}));

        settings->setSamplePoints(100);
        settings->setInfinite(false);
        settings->setSampleRate(0);
        settings->setSkipRepeat(false);
        window = std::make_unique<Widget>();
        showWindow();
        QCOMPARE(settings->samplePoints(), 7);
        QVERIFY(settings->infinite());
        QCOMPARE(settings->sampleRate(), 250);
        QVERIFY(settings->skipRepeat());
        QCOMPARE(window->dockWidgetArea(child<QDockWidget>("dwChart")), Qt::LeftDockWidgetArea);
    }

    void settingsAreRestoredAtTheFirstShowOnly()
    {
        settings->setSamplePoints(7);
        showWindow();
        closeAnsweringBoxes();
        window = std::make_unique<Widget>();
        showWindow();
        QCOMPARE(settings->samplePoints(), 7);
        settings->setSamplePoints(42); // as the Options dialog would
        window->showMinimized();
        window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->hide();
        showWindow();
        QCOMPARE(settings->samplePoints(), 42);
    }

    void unwritableSettingsWarnAndStillClose()
    {
        QVERIFY(QDir(QCoreApplication::applicationDirPath()).mkdir(QStringLiteral("options.xml")));
        showWindow();
        QCOMPARE(closeAnsweringBoxes(), QStringLiteral("|Can not open file.|1"));
        QVERIFY(!window->isVisible());
        QVERIFY(QFileInfo(settingsPath()).isDir());
        QVERIFY(QDir(QCoreApplication::applicationDirPath()).rmdir(QStringLiteral("options.xml")));
    }

    void manualOpensFromTheProgramFolder()
    {
        OpenedDocuments opened;
        QVERIFY(opened.isRecording());
        const QString before = QDir::currentPath();
        // The folder above the program's holds no manual. (A temporary one
        // could not be removed on Windows while the program that opened
        // the manual, started in it, still runs.)
        const QString elsewhere = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
        QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/Software User Manual.pdf")));
        QDir::setCurrent(elsewhere);
        child<QAction>("actionManual")->trigger();
        QDir::setCurrent(before);
        QTRY_COMPARE(opened.paths(), QStringList{QCoreApplication::applicationDirPath()
                                                 + QStringLiteral("/Software User Manual.pdf")});
    }

    void saveImageWritesTheChartOnScreen_data()
    {
        QTest::addColumn<QStringList>("readings");
        QTest::addColumn<QString>("chartName");
        QTest::addColumn<QString>("typed");
        QTest::newRow("resistance") << QStringList{"L:12.5", "L:30", "L:7.5", "L:21"} << "chart" << "chart.jpg";
        QTest::newRow("voltage") << QStringList{"V:230", "V:12", "V:118"} << "chartVolt" << "chart.jpg";
        QTest::newRow("name without a suffix") << QStringList{"L:12.5", "L:30", "L:7.5"} << "chart" << "chart";
    }

    void saveImageWritesTheChartOnScreen()
    {
        QFETCH(QStringList, readings);
        QFETCH(QString, chartName);
        QFETCH(QString, typed);
        const QString filter = QStringLiteral("JPEG File(*.jpg)");
        if (Platform::savePath(typed, filter) == typed && !typed.endsWith(QLatin1String(".jpg")))
            QSKIP("The platform's own dialog adds the suffix");
        showWindow();
        deliver(readings);
        auto *shownChart = child<DMMChart>(qPrintable(chartName));
        QTRY_VERIFY(shownChart->isVisible());
        const QImage onScreen = shownChart->grab().toImage();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.jpg"));
        QCOMPARE(saveImageAs(dir.filePath(typed)),
                 QStringLiteral("|The chart is exported successfully.|information"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chart.jpg")});

        QImage saved(path);
        QCOMPARE(saved.size(), onScreen.size());
        // Lossy, and without the frame: close to what the chart shows.
        qint64 difference = 0;
        for (int y = 2; y < saved.height() - 2; y += 3) {
            for (int x = 2; x < saved.width() - 2; x += 3)
                difference += qAbs(qGray(saved.pixel(x, y)) - qGray(onScreen.pixel(x, y)));
        }
        QVERIFY(difference / ((saved.width() / 3) * (saved.height() / 3)) < 8);
        // Mostly white, though: it must show the chart's own lines, labels
        // and grid where they are on screen: a blank, shifted or other
        // chart misses most of them.
        const InkMatch match = compareInk(onScreen, saved, 64);
        QVERIFY2(match.ink > 2000, qPrintable(QString::number(match.ink))); // the reference shows a chart
        QVERIFY2(match.missed <= match.ink / 100 && match.extra <= match.ink / 100,
                 qPrintable(QStringLiteral("of %1 ink pixels %2 missed, %3 added")
                                .arg(match.ink).arg(match.missed).arg(match.extra)));
    }

    // The chart saved is the one on screen when Save is triggered: a voltage
    // reading that turns the page while the dialog is open changes nothing.
    void saveImageKeepsTheChartShownWhenTriggered()
    {
        showWindow();
        deliver({"L:12.5", "L:30", "L:7.5", "L:21"});
        auto *resistance = child<DMMChart>("chart");
        QTRY_VERIFY(resistance->isVisible());
        const QImage shownThen = resistance->grab().toImage();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.jpg"));
        QList<int> pagesWhileOpen;
        QImage voltageChart;
        const QString box = saveImageAs(path, [&] {
            deliver({"V:230", "V:12", "V:118"});
            pagesWhileOpen = pages();
            voltageChart = child<DMMChart>("chartVolt")->grab().toImage(); // painted, so it could be saved
        });
        QCOMPARE(pagesWhileOpen, (QList<int>{1, 1, 1}));
        QCOMPARE(box, QStringLiteral("|The chart is exported successfully.|information"));

        const QImage saved(path);
        const InkMatch resistanceInk = compareInk(shownThen, saved, 64);
        QVERIFY2(resistanceInk.missed <= resistanceInk.ink / 100 && resistanceInk.extra <= resistanceInk.ink / 100,
                 qPrintable(QStringLiteral("of %1 ink pixels %2 missed, %3 added")
                                .arg(resistanceInk.ink).arg(resistanceInk.missed).arg(resistanceInk.extra)));
        const InkMatch voltageInk = compareInk(voltageChart, saved, 64);
        QVERIFY(voltageInk.missed > voltageInk.ink / 10); // and not the voltage chart
    }

    void saveImageCancelledShowsNothing()
    {
        showWindow();
        QCOMPARE(saveImageAs(QString()), QString());
    }

    // A chart that cannot be written gets the warning, and a file of that
    // name stays as it was. The read-only folder and the full file system
    // are made beside the test before it runs, each with an earlier image.
    void saveImageFailureWarns_data()
    {
        QTest::addColumn<QString>("folder"); // of those made beside the test; empty: a temporary one
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown suffix") << QString() << "chart.unknownformat";
        QTest::newRow("read-only folder") << "readonly" << "chart.jpg";
        QTest::newRow("full disk") << "full" << "chart.jpg";
    }

    void saveImageFailureWarns()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        const QByteArray earlier("an earlier chart");
        QTemporaryDir scratch;
        QString dir = scratch.path();
        if (folder.isEmpty()) {
            QFile file(scratch.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        } else {
            dir = QStringLiteral(MV_SAVE_FOLDERS "/") + folder;
            if (!QFileInfo::exists(dir))
                QSKIP("savefolders.sh did not make it: a full file system needs root to mount.");
        }
        showWindow();
        deliver({"L:12.5", "L:30", "L:7.5"});
        QTRY_VERIFY(child<DMMChart>("chart")->isVisible());
        // The chart itself can be saved: it is the place that fails.
        QTemporaryDir elsewhere;
        QCOMPARE(saveImageAs(elsewhere.filePath(QStringLiteral("chart.jpg"))),
                 QStringLiteral("|The chart is exported successfully.|information"));

        const QStringList before = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(saveImageAs(dir + QLatin1Char('/') + name), QStringLiteral("|Can not open file.|warning"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), before);
        QFile kept(dir + QLatin1Char('/') + name);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), earlier);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
