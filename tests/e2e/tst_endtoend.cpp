#include "chart/dmmchart.h"
#include "childlookup.h"
#include "modalanswer.h"
#include "optiondialog.h"
#include "widget.h"

#include <dmmdata.h>
#include <idmm.h>
#include <imydmm.h>
#include <simlib.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QPluginLoader>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// The program's whole chain in a copy of the staged layout: the main window,
// the bridge plug-in, the simulated vendor library with its simulated
// instrument (its clock sped up by MV_SIM_TIME_SCALE) and the meter plug-in.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Widget> window;
    // Loaded after the bridge, so the instrument sees the time scale first.
    std::unique_ptr<SimLib> sim;
    IDmm *dmm = nullptr;
    IMyDmm *myDmm = nullptr;
    std::int32_t bridgeId = 0;

    template<typename T>
    T *child(const char *name) const { return requireChild<T>(window.get(), name); }

    QAction *action(const char *name) const { return child<QAction>(name); }
    const QAbstractItemModel *table(const char *view) const { return child<QTableView>(view)->model(); }
    int rows(const char *view) const { return table(view)->rowCount(); }
    QString cell(const char *view, int row, int column) const
    {
        return table(view)->index(row, column).data().toString();
    }
    bool charted(const char *chart) const { return child<DMMChart>(chart)->hasData(); }
    QString text(const char *name) const { return shownText(window.get(), name); }
    bool connectEnabled() const { return action("actionConnect")->isEnabled(); }
    bool disconnectEnabled() const { return action("actionDisconnect")->isEnabled(); }

    static QString optionsPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml"); }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<DmmData *>(); // for the test's signal spies only
        // Ten instrument seconds pass in 200 ms, so the first voltage
        // readings come about 1.3 s after start.
        qputenv("MV_SIM_TIME_SCALE", "50");
        QFile::remove(optionsPath());
        QFile options(optionsPath());
        QVERIFY(options.open(QIODevice::WriteOnly));
        options.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>\n"
                      "    <SamplePoints>5000</SamplePoints>\n    <Infinite>0</Infinite>\n"
                      "    <SampleRate>0</SampleRate>\n    <SkipRepeat>0</SkipRepeat>\n</options>\n");
        options.close();

        window = std::make_unique<Widget>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        sim = std::make_unique<SimLib>(QCoreApplication::applicationDirPath() + QStringLiteral("/libSLABHIDtoUART.so"));
        QVERIFY(sim->isLoaded());

        QObject *meter = QPluginLoader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/libmeter.so")).instance();
        dmm = qobject_cast<IDmm *>(meter);
        myDmm = qobject_cast<IMyDmm *>(meter);
        QVERIFY(dmm && myDmm);
    }

    void cleanupTestCase()
    {
        window.reset();
        sim.reset();
        QFile::remove(optionsPath());
    }

    void settingsFileApplies()
    {
        QCOMPARE(myDmm->sampleRate(), 0);
        QCOMPARE(myDmm->samplePoints(), 5000);
        QCOMPARE(myDmm->infinite(), false);
        QCOMPARE(myDmm->skipRepeat(), false);
        QVERIFY(connectEnabled());
        QVERIFY(!disconnectEnabled());
        QVERIFY(!charted("chart") && !charted("chartVolt"));
    }

    void connectShowsAndRecordsReadings()
    {
        QSignalSpy pages(child<QStackedWidget>("stackedWgtTable"), &QStackedWidget::currentChanged);
        action("actionConnect")->trigger();
        QTRY_VERIFY(disconnectEnabled());
        QVERIFY(!connectEnabled());
        QVERIFY(dmm->isOpen());

        // The instrument's memory comes first, then live readings.
        QTRY_VERIFY_WITH_TIMEOUT(rows("tv") > 8, 10000);
        QCOMPARE(cell("tv", 0, 5), QStringLiteral("Store"));
        QCOMPARE(cell("tv", 4, 5), QStringLiteral("Store"));
        QCOMPARE(cell("tv", rows("tv") - 1, 5), QStringLiteral("Live"));
        QVERIFY(cell("tv", rows("tv") - 1, 3).endsWith(QChar(0x03A9)));
        QVERIFY(charted("chart"));

        // The panel shows the last live resistance reading.
        QTRY_VERIFY(text("lblH3").startsWith(QStringLiteral("SET ")));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)?$")).match(text("edtLCD")).hasMatch());
        QVERIFY(text("lblUnit").endsWith(QChar(0x03A9)));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d\\n\\d\\d:\\d\\d:\\d\\d$"))
                    .match(text("lblDatetime")).hasMatch());

        // The programme moves on to mains voltage: the voltage page and table.
        QTRY_VERIFY_WITH_TIMEOUT(rows("tvVolt") > 0, 10000);
        QCOMPARE(cell("tvVolt", 0, 3), QStringLiteral("VAC"));
        QVERIFY(charted("chartVolt"));
        QVERIFY(pages.contains({1}));
        QCOMPARE(text("lblVoltUnit"), QStringLiteral("VAC"));
        const double volts = text("edtLCDVolt").toDouble();
        QVERIFY(volts > 220 && volts < 240);

        // Then the timed 1000 V test: back on page 0, timer and comparator shown.
        QTRY_VERIFY_WITH_TIMEOUT(text("lblH3") == QStringLiteral("SET 1000V"), 10000);
        QCOMPARE(child<QStackedWidget>("stackedWgtDisplay")->currentIndex(), 0);
        const QTableWidget *params = child<QTableWidget>("twParam");
        QVERIFY(params->isVisibleTo(window.get()));
        QCOMPARE(params->item(1, 1)->text(), QStringLiteral("500 M"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+m\\d+s$")).match(params->item(0, 1)->text()).hasMatch());
    }

    void optionsApply()
    {
        // Limit the record count through the Options dialog; the tables stop there.
        const int limit = rows("tvVolt") + rows("tv") + 3;
        answerNextModal([limit](QWidget *modal) {
            auto *dialog = qobject_cast<OptionDialog *>(modal);
            QVERIFY(dialog);
            dialog->findChildren<QSpinBox *>().at(0)->setValue(limit); // sample points
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Ok"))
                    button->click();
            }
        });
        action("actionOption")->trigger();
        QCOMPARE(myDmm->samplePoints(), limit);

        QSignalSpy readings(dmm->object(), SIGNAL(display(DmmData*)));
        QTRY_VERIFY_WITH_TIMEOUT(readings.count() > 40, 10000);
        QVERIFY(rows("tv") <= limit && rows("tvVolt") <= limit);
        QVERIFY(rows("tv") == limit || rows("tvVolt") == limit);
        myDmm->setSamplePoints(5000);
    }

    void unplugClosesAndReplugReconnects()
    {
        QSignalSpy closed(dmm->object(), SIGNAL(closed()));
        QCOMPARE(sim->unplug(bridgeId), 0);
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!dmm->isOpen());
        QTRY_VERIFY(!connectEnabled());
        QVERIFY(!disconnectEnabled());

        bridgeId = sim->plug(nullptr, nullptr);
        QCOMPARE(sim->attachDefaultSource(bridgeId), 0);
        QTRY_VERIFY(connectEnabled());
        QVERIFY(!disconnectEnabled());

        const int before = rows("tv");
        action("actionConnect")->trigger();
        QTRY_VERIFY(disconnectEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(rows("tv") > before + 5, 10000);

        action("actionDisconnect")->trigger();
        QTRY_VERIFY(connectEnabled());
        QVERIFY(!disconnectEnabled());
        QVERIFY(!dmm->isOpen());
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
