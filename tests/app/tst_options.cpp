#include "modalanswer.h"
#include "optiondialog.h"
#include "widget.h"

#include <ifakemeter.h>
#include <imydmm.h>

#include <buildfiles.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPluginLoader>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <functional>
#include <memory>

using DialogStep = std::function<void(OptionDialog *)>;
Q_DECLARE_METATYPE(DialogStep)

// The Options action: the dialog is filled from the meter plug-in and writes
// back only when confirmed.
class TestOptions : public QObject
{
    Q_OBJECT

private:
    IFakeMeter *meter = nullptr;
    IMyDmm *settings = nullptr;

    template<typename T>
    static T *field(OptionDialog *dialog, const char *name)
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }

    static QStringList fillCalls()
    {
        return {"samplePoints", "infinite", "sampleRate", "skipRepeat", "infinite"};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QPluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/") + pluginFileName("fakemeter"));
        meter = qobject_cast<IFakeMeter *>(loader.instance());
        settings = qobject_cast<IMyDmm *>(loader.instance());
        QVERIFY(meter && settings);
    }

    void dialogContents()
    {
        OptionDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
        auto *points = field<QSpinBox>(&dialog, "samplePointsBox");
        auto *rate = field<QSpinBox>(&dialog, "sampleRateBox");
        QCOMPARE(points->minimum(), 1);
        QCOMPARE(points->maximum(), 2147483647);
        QCOMPARE(rate->minimum(), 0);
        QCOMPARE(rate->maximum(), 2147483647);
        QCOMPARE(rate->suffix(), QStringLiteral("ms"));
        QCOMPARE(field<QCheckBox>(&dialog, "skipRepeatBox")->text(), QString());
        QCOMPARE(field<QCheckBox>(&dialog, "infiniteBox")->text(), QStringLiteral("Infinite"));
        QCOMPARE(field<QPushButton>(&dialog, "okButton")->text(), QStringLiteral("Ok"));
        QCOMPARE(field<QPushButton>(&dialog, "cancelButton")->text(), QStringLiteral("Cancel"));
        QStringList labels;
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            labels << label->text();
        QCOMPARE(labels, (QStringList{"Sample points", "Sample rate", "Skip repeat reading"}));

        auto *infinite = field<QCheckBox>(&dialog, "infiniteBox");
        infinite->setChecked(true);
        QVERIFY(!points->isEnabled());
        infinite->setChecked(false);
        QVERIFY(points->isEnabled());
    }

    void optionsAction_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("infinite");
        QTest::addColumn<DialogStep>("step");
        QTest::addColumn<QStringList>("writes");
        const DialogStep ok = [](OptionDialog *d) { field<QPushButton>(d, "okButton")->click(); };
        QTest::newRow("cancel") << 100 << false
                                << DialogStep([](OptionDialog *d) { field<QPushButton>(d, "cancelButton")->click(); })
                                << QStringList{};
        QTest::newRow("escape") << 100 << false
                                << DialogStep([](OptionDialog *d) { QTest::keyClick(d, Qt::Key_Escape); })
                                << QStringList{};
        QTest::newRow("window closed") << 100 << false
                                       << DialogStep([](OptionDialog *d) { d->close(); }) << QStringList{};
        QTest::newRow("ok without changes writes all four")
            << 100 << false << ok
            << QStringList{"setSampleRate(40)", "setInfinite(0)", "setSkipRepeat(1)", "setSamplePoints(100)"};
        QTest::newRow("0 shows 1 and writes 1")
            << 0 << false
            << DialogStep([](OptionDialog *d) {
                   QCOMPARE(field<QSpinBox>(d, "samplePointsBox")->value(), 1);
                   field<QPushButton>(d, "okButton")->click();
               })
            << QStringList{"setSampleRate(40)", "setInfinite(0)", "setSkipRepeat(1)", "setSamplePoints(1)"};
        QTest::newRow("edited values")
            << 100 << false
            << DialogStep([](OptionDialog *d) {
                   field<QSpinBox>(d, "samplePointsBox")->setValue(7);
                   field<QSpinBox>(d, "sampleRateBox")->setValue(2500);
                   field<QCheckBox>(d, "skipRepeatBox")->setChecked(false);
                   field<QCheckBox>(d, "infiniteBox")->setChecked(true);
                   QVERIFY(!field<QSpinBox>(d, "samplePointsBox")->isEnabled());
                   field<QPushButton>(d, "okButton")->click();
               })
            << QStringList{"setSampleRate(2500)", "setInfinite(1)", "setSkipRepeat(0)", "setSamplePoints(7)"};
        QTest::newRow("infinite shows the points disabled, still written")
            << 55 << true
            << DialogStep([](OptionDialog *d) {
                   QVERIFY(!field<QSpinBox>(d, "samplePointsBox")->isEnabled());
                   QVERIFY(field<QCheckBox>(d, "infiniteBox")->isChecked());
                   field<QCheckBox>(d, "infiniteBox")->setChecked(false);
                   QVERIFY(field<QSpinBox>(d, "samplePointsBox")->isEnabled());
                   field<QCheckBox>(d, "infiniteBox")->setChecked(true);
                   field<QPushButton>(d, "okButton")->click();
               })
            << QStringList{"setSampleRate(40)", "setInfinite(1)", "setSkipRepeat(1)", "setSamplePoints(55)"};
    }

    void optionsAction()
    {
        QFETCH(int, points);
        QFETCH(bool, infinite);
        QFETCH(DialogStep, step);
        QFETCH(QStringList, writes);
        QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml"));
        settings->setSamplePoints(points);
        settings->setInfinite(infinite);
        settings->setSampleRate(40);
        settings->setSkipRepeat(true);
        Widget window;
        meter->clearCalls();
        QPointer<OptionDialog> shown;
        answerNextModal([&shown, step](QWidget *modal) {
            shown = qobject_cast<OptionDialog *>(modal);
            QVERIFY(shown);
            QCOMPARE(shown->parentWidget()->objectName(), QStringLiteral("Widget"));
            step(shown);
        });
        window.findChild<QAction *>(QStringLiteral("actionOption"))->trigger();
        QVERIFY(shown.isNull()); // deleted after use
        QCOMPARE(meter->calls(), fillCalls() + writes);
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
