/*
 * Feeds three made-up meter readings to a real main window, triggers its export action and checks
 * what arrives at a recorder standing in for Excel. The readings come from a plugin that serves
 * both as the meter and as its settings; the window shows them in two tables, and the current page
 * decides which one is exported. The recorder's factory is installed once for the class and the
 * former one is restored at the end.
 */
#include "modalscript.h"
#include "recordingautomation.h"

#include <automationfactory.h>
#include <dmmdata.h>
#include <ifakemeter.h>
#include <imydmm.h>
#include <widget.h>

#include <buildfiles.h>

#include <QAction>
#include <QPluginLoader>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
FunctionState state(int values)
{
    FunctionState s;
    for (int i = 0; i < values; ++i)
        s.values.append(0);
    return s;
}

// The fixed fields explain the expected rows: the timestamp becomes the Time column, and in mode 0
// the prefix "M" gives "MΩ" and 512 gives "512V". Mode 1 lands on the voltage page, where the unit
// reads "VDC" without the prefix.
DmmData *reading(int mode, const QString &text)
{
    auto *data = new DmmData;
    data->setMode(mode);
    data->setSource(1);
    data->setTimestamp(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    data->setValueText(text);
    data->setUnitPrefix(QStringLiteral("M"));
    data->setOutputVoltage(512);
    data->setIsDc(true);
    data->setTimingState(state(2));
    data->setCompareState(state(5));
    return data;
}
} // namespace

// The Export action of the main window exports the table on screen: page 0
// of stackedWgtTable the resistance records, page 1 the voltage records.
class TestExportAction : public QObject
{
    Q_OBJECT

private:
    AutomationRecorder recorder;
    AutomationFactory previousFactory;
    IFakeMeter *meter = nullptr;
    IMyDmm *settings = nullptr;
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        // A failed load gives a null instance and so two null casts, which the check below
        // catches. The plugin stays loaded after the loader goes out of scope, so both pointers
        // remain usable.
        QPluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/") + pluginFileName("fakemeter"));
        meter = qobject_cast<IFakeMeter *>(loader.instance());
        settings = qobject_cast<IMyDmm *>(loader.instance());
        QVERIFY(meter && settings && dir.isValid());
        settings->setInfinite(true);
        settings->setSkipRepeat(false);
        previousFactory = setAutomationFactory(recorder.factory());
    }

    void cleanupTestCase() { setAutomationFactory(previousFactory); }

    void exportsTheTableOnScreen_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QVariantList>("headers");
        QTest::addColumn<QVariant>("rows");
        const QString time = QStringLiteral("2026-05-06 07:08:09");
        QTest::newRow("resistance page")
            << 0 << QVariantList{"No.", "Time", "Value", "Unit", "Voltage", "Type"}
            << QVariant(QVariantList{
                   QVariantList{1, time, "1.00", QStringLiteral("MΩ"), "512V", "Live"},
                   QVariantList{2, time, "2.00", QStringLiteral("MΩ"), "512V", "Live"}});
        QTest::newRow("voltage page") << 1 << QVariantList{"No.", "Time", "Value", "Unit"}
                                      << QVariant(QVariantList{QVariantList{1, time, "230.0", "VDC"}});
    }

    void exportsTheTableOnScreen()
    {
        QFETCH(int, page);
        QFETCH(QVariantList, headers);
        QFETCH(QVariant, rows);
        recorder = AutomationRecorder();
        // The window must exist before the readings are delivered, or its tables would stay empty.
        Widget window;
        meter->deliver(reading(0, QStringLiteral("1.00")));
        meter->deliver(reading(0, QStringLiteral("2.00")));
        meter->deliver(reading(1, QStringLiteral("230.0")));
        window.findChild<QStackedWidget *>(QStringLiteral("stackedWgtTable"))->setCurrentIndex(page);

        // The script must be ready before trigger, which does not return until the export's
        // dialogs are answered.
        ModalScript script({ModalScript::chooseFile(dir.filePath(QStringLiteral("book.xls"))), ModalScript::press()});
        window.findChild<QAction *>(QStringLiteral("actionExport"))->trigger();
        QCOMPARE(script.seen.size(), 2);
        QCOMPARE(script.seen.at(0).parent, &window);
        QCOMPARE(script.seen.at(1).text, QStringLiteral("The datas is exported successfully."));

        QVariantList headerValues;
        QVariant data;
        // Headers are gathered cell by cell from row 1, while the data is one block; the last
        // Value property set wins, so the block must be written after the headers.
        for (const AutomationCall &call : recorder.calls) {
            if (call.object.startsWith(QLatin1String("Cells(1,")) && call.member == QLatin1String("Value"))
                headerValues.append(call.args.value(0));
            if (call.operation == QLatin1String("setProperty") && call.member == QLatin1String("Value"))
                data = call.args.value(0);
        }
        QCOMPARE(headerValues, headers);
        QCOMPARE(data, rows);
        // Comparing QVariants can convert between types, so the row number's type is checked on
        // its own: a text "1" must not pass.
        QCOMPARE(data.toList().value(0).toList().value(0).userType(), int(QMetaType::Int));
        QCOMPARE(recorder.alive, 0);
    }
};

QTEST_MAIN(TestExportAction)
#include "tst_exportaction.moc"
