#include "awaitstate.h"
#include "chart/dmmchart.h"
#include "childlookup.h"
#include "modalanswer.h"
#include "optiondialog.h"
#include "platform/platformnames.h"
#include "widget.h"

#include <buildfiles.h>
#include <dmmdata.h>
#include <idmm.h>
#include <imydmm.h>
#include <iuartbridge.h>
#include <simlib.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QPluginLoader>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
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

public Q_SLOTS:
    // Runs after the window's own slot for every reading: when the reading
    // became a row, keeps what the panel and that row show (the record itself
    // may be gone by then).
    void snapshot()
    {
        const int page = child<QStackedWidget>("stackedWgtTable")->currentIndex();
        const char *view = page == 1 ? "tvVolt" : "tv";
        int &seen = page == 1 ? voltRowsSeen : rowsSeen;
        const int count = rows(view);
        if (count <= seen) {
            seen = count; // Delete emptied it
            return;
        }
        seen = count;
        countRound(page);
        QStringList row;
        for (int column = 0; column < table(view)->columnCount(); ++column)
            row << cell(view, count - 1, column);
        const auto *params = child<QTableWidget>("twParam");
        const auto *storeLabel = child<QLabel>("lblStoreNum");
        auto param = [params](int r) {
            return params->isRowHidden(r) ? QString() : (params->item(r, 1)->text() + QLatin1Char(' ') + params->item(r, 2)->text()).trimmed();
        };
        snapshots.append({{QStringLiteral("page"), QString::number(page)},
                          {QStringLiteral("SET"), text("lblH3")},
                          {QStringLiteral("OUT"), text("lblH4")},
                          {QStringLiteral("LCD"), text("edtLCD")},
                          {QStringLiteral("unit"), text("lblUnit")},
                          {QStringLiteral("current"), text("lblTestCurrent")},
                          {QStringLiteral("store"), storeLabel->isVisibleTo(window.get()) ? storeLabel->text() : QString()},
                          {QStringLiteral("timing"), param(0)},
                          {QStringLiteral("compare"), param(1)},
                          {QStringLiteral("absorption"), param(2)},
                          {QStringLiteral("polarization"), param(3)},
                          {QStringLiteral("volt"), text("edtLCDVolt")},
                          {QStringLiteral("voltUnit"), text("lblVoltUnit")},
                          {QStringLiteral("row"), row.join(QLatin1Char('|'))}});
    }

private:
    using Snapshot = QMap<QString, QString>;
    QList<Snapshot> snapshots;
    int rowsSeen = 0;
    int voltRowsSeen = 0;
    // The rounds of the instrument's programme that the window has shown:
    // each begins with its test at 500 V, after the test at 250 V that ends
    // the round before (the stored readings shown while browsing the memory
    // aside).
    int roundsShown = 0;
    QString lastTestShown;

    void countRound(int page)
    {
        const QLabel *store = child<QLabel>("lblStoreNum");
        if (page != 0 || (store->isVisibleTo(window.get()) && store->text().startsWith(QLatin1String("Load"))))
            return;
        const QString test = text("lblH3");
        if (test == QLatin1String("SET 500V") && !lastTestShown.isEmpty() && lastTestShown != test)
            ++roundsShown;
        lastTestShown = test;
    }

    // Waits until the awaited state holds. Every kind of reading the
    // programme has comes once a round, so the state can no longer come once
    // the window has shown a whole round since the wait began (two starts of
    // a round), or once recording has stopped; how long that takes is the
    // machine's affair. Only when readings stop coming does the wait end
    // after its 90 s.
    bool awaitWithinARound(const std::function<bool()> &awaited, const std::function<bool()> &stopped)
    {
        const int start = roundsShown;
        return awaitUnless(awaited, [&] { return stopped() || roundsShown - start >= 2; }, 90000);
    }

    // Every "key=pattern" of the list matches the snapshot's text in whole.
    static bool matches(const Snapshot &shot, const QStringList &conditions, QString *failed = nullptr)
    {
        for (const QString &condition : conditions) {
            const QString key = condition.section(QLatin1Char('='), 0, 0);
            const QRegularExpression pattern(QRegularExpression::anchoredPattern(condition.section(QLatin1Char('='), 1)));
            if (!pattern.match(shot.value(key)).hasMatch()) {
                if (failed)
                    *failed = key + QStringLiteral(" shows \"") + shot.value(key) + QStringLiteral("\", not ") + condition;
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<Widget> window;
    // Loaded after the bridge, so the instrument sees the time scale first.
    std::unique_ptr<SimLib> sim;
    IDmm *dmm = nullptr;
    IMyDmm *myDmm = nullptr;
    QObject *bridgeObject = nullptr;
    IUartBridge *bridge = nullptr;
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

    // No more rows come to the table: the link is closed, or the table holds
    // the sample points.
    bool recordingStopped(const char *view) const
    {
        return !dmm->isOpen() || (!myDmm->infinite() && rows(view) >= myDmm->samplePoints());
    }
    bool bothRecordingsStopped() const { return recordingStopped("tv") && recordingStopped("tvVolt"); }

    // Connect opens the link at once, or not at all.
    bool connectLink()
    {
        action("actionConnect")->trigger();
        return awaitUnless([this] { return disconnectEnabled(); }, [this] { return !dmm->isOpen(); }, 5000);
    }

    // Connect comes back once the device list, built again since `refreshed`
    // began, holds every plugged bridge; a list built without one rules it out.
    bool connectOffered(const QSignalSpy &refreshed)
    {
        return awaitUnless([this] { return connectEnabled(); },
                           [&] { return !refreshed.isEmpty() && bridge->deviceCount() < sim->bridgeCount(); }, 5000);
    }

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
        sim = std::make_unique<SimLib>(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                       + Platform::vendorLibraryFileName());
        QVERIFY(sim->isLoaded());

        QObject *meter = QPluginLoader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/")
                                        + pluginFileName("meter")).instance();
        dmm = qobject_cast<IDmm *>(meter);
        myDmm = qobject_cast<IMyDmm *>(meter);
        QVERIFY(dmm && myDmm);
        connect(dmm->object(), SIGNAL(display(DmmData*)), this, SLOT(snapshot()));
        bridgeObject = QPluginLoader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/")
                                     + pluginFileName("UartBridge")).instance();
        bridge = qobject_cast<IUartBridge *>(bridgeObject);
        QVERIFY(bridge);
        // Every test below needs the simulated bridge in the device list.
        QCOMPARE(bridge->deviceCount(), 1);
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
        QVERIFY(connectLink());
        QVERIFY(!connectEnabled());
        QVERIFY(dmm->isOpen());

        // The instrument's memory comes first, then live readings.
        QVERIFY(awaitUnless([this] { return rows("tv") > 8; }, [this] { return recordingStopped("tv"); }, 10000));
        QCOMPARE(cell("tv", 0, 5), QStringLiteral("Store"));
        QCOMPARE(cell("tv", 4, 5), QStringLiteral("Store"));
        QCOMPARE(cell("tv", rows("tv") - 1, 5), QStringLiteral("Live"));
        QVERIFY(cell("tv", rows("tv") - 1, 3).endsWith(QChar(0x03A9)));
        QVERIFY(charted("chart"));

        // The panel showed the first live resistance reading, of the
        // programme's first test (taken when it came: the programme runs on).
        auto firstShot = [this](const QStringList &conditions) {
            for (const Snapshot &shot : qAsConst(snapshots)) {
                if (matches(shot, conditions))
                    return shot;
            }
            return Snapshot();
        };
        QVERIFY(awaitUnless([&] { return !firstShot({"page=0", "row=.*\\|Live"}).isEmpty(); },
                            [this] { return recordingStopped("tv"); }, 5000));
        const Snapshot firstLive = firstShot({"page=0", "row=.*\\|Live"});
        QCOMPARE(firstLive.value(QStringLiteral("SET")), QStringLiteral("SET 500V"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)?$")).match(firstLive.value(QStringLiteral("LCD"))).hasMatch());
        QVERIFY(firstLive.value(QStringLiteral("unit")).endsWith(QChar(0x03A9)));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d\\n\\d\\d:\\d\\d:\\d\\d$"))
                    .match(text("lblDatetime")).hasMatch());

        // The programme moves on to mains voltage: the voltage page and table.
        const auto mainsRows = [this] {
            int count = 0;
            for (int row = 0; row < rows("tvVolt"); ++row)
                count += cell("tvVolt", row, 3) == QLatin1String("VAC");
            return count;
        };
        QVERIFY(awaitWithinARound([&] { return mainsRows() > 0; }, [this] { return recordingStopped("tvVolt"); }));
        QVERIFY(charted("chartVolt"));
        QVERIFY(pages.contains({1}));
        QVERIFY(awaitUnless([&] { return !firstShot({"page=1", "voltUnit=VAC"}).isEmpty(); },
                            [this] { return recordingStopped("tvVolt"); }, 5000));
        const Snapshot firstVolt = firstShot({"page=1", "voltUnit=VAC"});
        const double volts = firstVolt.value(QStringLiteral("volt")).toDouble();
        QVERIFY(volts > 220 && volts < 240);

        // Then the timed 1000 V test: back on page 0, timer and comparator
        // shown. The programme runs on meanwhile, so the whole state is
        // waited for at once rather than read field by field.
        const QTableWidget *params = child<QTableWidget>("twParam");
        auto timedTestShown = [&] {
            return text("lblH3") == QStringLiteral("SET 1000V")
                && child<QStackedWidget>("stackedWgtDisplay")->currentIndex() == 0
                && params->isVisibleTo(window.get()) && params->item(1, 1)->text() == QStringLiteral("500 M")
                && QRegularExpression(QStringLiteral("^\\d+m\\d+s$")).match(params->item(0, 1)->text()).hasMatch();
        };
        QVERIFY(awaitWithinARound(timedTestShown, [this] { return !dmm->isOpen(); }));
    }

    // Every kind of reading of the instrument's programme, as the panel and
    // the new table row show it. Each row picks the readings whose snapshot
    // meets its conditions and checks all of them against its expectations.
    void everyKindOfReading_data()
    {
        QTest::addColumn<QStringList>("pick");
        QTest::addColumn<QStringList>("expect");
        const QString time = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
        const QString number = QStringLiteral("\\d+(\\.\\d+)?");
        auto live = [&](const QString &value, const QString &unit, const QString &volts) {
            return QStringLiteral("row=\\d+\\|%1\\|%2\\|%3\\|%4\\|Live").arg(time, value, unit, volts);
        };
        auto volt = [&](const QString &value, const QString &unit) {
            return QStringLiteral("row=\\d+\\|%1\\|%2\\|%3").arg(time, value, unit);
        };
        // Stored readings leave the panel as it was, so only live ones show
        // what the panel makes of a reading.
        auto liveResistance = [](QStringList conditions) {
            return QStringList{"page=0", "row=.*\\|Live"} + conditions;
        };
        QTest::newRow("MΩ, µA or nA, comparator passes")
            << liveResistance({"store=", "SET=SET 500V", "OUT=OUT 505V"})
            << QStringList{"unit=MΩ", "LCD=" + number, "current=Test Current: " + number + "[un]A", "compare=100 M Pass",
                           "timing=", live(number, "MΩ", "505V")};
        QTest::newRow("kΩ and mA, comparator fails")
            << liveResistance({"store=", "SET=SET 100V", "OUT=OUT 101V"})
            << QStringList{"unit=kΩ", "LCD=" + number, "current=Test Current: " + number + "mA", "compare=100 M Fail",
                           live(number, "kΩ", "101V")};
        QTest::newRow("TΩ and pA, comparator limit in G")
            << liveResistance({"store=", "SET=SET 5000V", "OUT=OUT 5050V", "LCD=" + number})
            << QStringList{"unit=TΩ", "current=Test Current: " + number + "pA", "compare=500 G Pass",
                           live(number, "TΩ", "5050V")};
        QTest::newRow("over the range")
            << liveResistance({"store=", "LCD=OL"})
            << QStringList{"SET=SET 5000V", "unit=TΩ", "current=Test Current: " + number + "pA", "compare=500 G Pass",
                           live("OL", "TΩ", "5050V")};
        QTest::newRow("timed test")
            << liveResistance({"store=", "SET=SET 1000V", "OUT=OUT 1010V"})
            << QStringList{"unit=GΩ", "timing=\\d+m\\d+s", "compare=500 M Pass",
                           "current=Test Current: " + number + "nA", live(number, "GΩ", "1010V")};
        QTest::newRow("absorption ratio and polarization index")
            << liveResistance({"SET=SET 1000V", "polarization=.+"})
            << QStringList{"timing=1\\dm\\d+s", "absorption=1.15", "polarization=1.75"};
        QTest::newRow("storing: Store n/999")
            << liveResistance({"store=Store\n.*"})
            << QStringList{"store=Store\n([6-9]|[1-9]\\d+)/999", live("(" + number + "|OL)", "[kMGT]Ω", "\\d+V")};
        QTest::newRow("browsing the memory: Load n/999")
            << liveResistance({"store=Load\n.*"})
            << QStringList{"store=Load\n[1-9]\\d*/999", "unit=[kMGT]Ω", live("(" + number + "|OL)", "[kMGT]Ω", "\\d+V")};
        QTest::newRow("AC voltage")
            << QStringList{"page=1", "voltUnit=VAC"}
            << QStringList{"volt=2[23]\\d\\.\\d+", volt("2[23]\\d\\.\\d+", "VAC")};
        QTest::newRow("DC voltage")
            << QStringList{"page=1", "voltUnit=VDC", "volt=[^-].*"}
            << QStringList{"volt=2[34]\\.\\d+", volt("2[34]\\.\\d+", "VDC")};
        QTest::newRow("negative DC voltage")
            << QStringList{"page=1", "voltUnit=VDC", "volt=-.*"}
            << QStringList{"volt=-2[34]\\.\\d+", volt("-2[34]\\.\\d+", "VDC")};
        QTest::newRow("stored reading")
            << QStringList{"page=0", "row=.*\\|Store"}
            << QStringList{QStringLiteral("row=\\d+\\|%1\\|%2\\|[kMGT]Ω\\|\\d+V\\|Store").arg(time, "(" + number + "|OL)")};
    }

    void everyKindOfReading()
    {
        QFETCH(QStringList, pick);
        QFETCH(QStringList, expect);
        auto picked = [&] {
            QList<Snapshot> out;
            for (const Snapshot &shot : qAsConst(snapshots)) {
                if (matches(shot, pick))
                    out << shot;
            }
            return out;
        };
        QVERIFY(awaitWithinARound([&] { return !picked().isEmpty(); }, [this] { return bothRecordingsStopped(); }));
        for (const Snapshot &shot : picked()) {
            QString failed;
            QVERIFY2(matches(shot, expect, &failed), qPrintable(failed));
        }
    }

    // However often the link is made again, each reading in the
    // instrument's memory becomes one Store row: after Disconnect and
    // Connect, and after an unplug and replug while connected, each time with
    // a reading stored meanwhile.
    void storedRowsOncePerRun()
    {
        auto rowsOfType = [this](const QString &type) {
            int count = 0;
            for (int row = 0; row < rows("tv"); ++row)
                count += cell("tv", row, 5) == type ? 1 : 0;
            return count;
        };
        auto storeAndConnect = [&](const QSignalSpy &refreshed) {
            QVERIFY(connectOffered(refreshed));
            // The store key works while the instrument shows a resistance.
            QTRY_COMPARE_WITH_TIMEOUT(sim->storeReading(bridgeId), 0, 10000);
            const int held = sim->storedReadings(bridgeId);
            const int live = rowsOfType(QStringLiteral("Live"));
            QVERIFY(connectLink());
            // Live readings come after the stored ones.
            QVERIFY(awaitUnless([&] { return rowsOfType(QStringLiteral("Live")) > live; },
                                [this] { return recordingStopped("tv"); }, 10000));
            // The programme itself may store one more meanwhile.
            const int stored = rowsOfType(QStringLiteral("Store"));
            QVERIFY2(stored >= held && stored <= sim->storedReadings(bridgeId),
                     qPrintable(QStringLiteral("%1 Store rows, %2 readings in memory").arg(stored).arg(held)));
        };

        QSignalSpy refreshed(bridgeObject, SIGNAL(usbRefreshed(int)));
        action("actionDisconnect")->trigger();
        storeAndConnect(refreshed);

        QCOMPARE(sim->unplug(bridgeId), 0);
        QTRY_VERIFY(!dmm->isOpen());
        refreshed.clear();
        QCOMPARE(sim->replug(bridgeId), 0);
        storeAndConnect(refreshed);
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
        const auto restore = qScopeGuard([this] { myDmm->setSamplePoints(5000); });
        action("actionOption")->trigger();
        QCOMPARE(myDmm->samplePoints(), limit);

        // A table reaches the limit, however the readings came, and stays
        // there while more readings arrive.
        const auto beyond = [&] { return rows("tv") > limit || rows("tvVolt") > limit || !dmm->isOpen(); };
        QVERIFY(awaitUnless([&] { return rows("tv") == limit || rows("tvVolt") == limit; }, beyond, 20000));
        QSignalSpy readings(dmm->object(), SIGNAL(display(DmmData*)));
        QVERIFY(awaitUnless([&] { return readings.count() > 20; }, beyond, 10000));
        QVERIFY(!beyond());
    }

    void unplugClosesAndReplugReconnects()
    {
        QSignalSpy closed(dmm->object(), SIGNAL(closed()));
        QCOMPARE(sim->unplug(bridgeId), 0);
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!dmm->isOpen());
        QTRY_VERIFY(!connectEnabled());
        QVERIFY(!disconnectEnabled());

        // Another instrument, made now, so its memory holds readings of its
        // own: the plug-in has read further into the first one's memory, so
        // it must notice the change and read this one from location 1.
        QSignalSpy refreshed(bridgeObject, SIGNAL(usbRefreshed(int)));
        bridgeId = sim->plug(nullptr, nullptr);
        QCOMPARE(sim->attachDefaultSource(bridgeId), 0);
        QVERIFY(connectOffered(refreshed));
        QVERIFY(!disconnectEnabled());

        const int before = rows("tv");
        const int held = sim->storedReadings(bridgeId);
        QVERIFY(held > 0);
        QVERIFY(connectLink());
        // Its whole memory first, then live readings only.
        QVERIFY(awaitUnless([&] { return rows("tv") > before + held + 3; }, [this] { return recordingStopped("tv"); },
                            10000));
        QStringList types;
        for (int row = before; row < rows("tv"); ++row)
            types << cell("tv", row, 5);
        const QStringList expected = QVector<QString>(held, QStringLiteral("Store")).toList()
            + QVector<QString>(types.size() - held, QStringLiteral("Live")).toList();
        QCOMPARE(types, expected);

        action("actionDisconnect")->trigger();
        QTRY_VERIFY(connectEnabled());
        QVERIFY(!disconnectEnabled());
        QVERIFY(!dmm->isOpen());
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
