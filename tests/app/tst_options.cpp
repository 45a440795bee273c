/*
 * Tests the option dialog in two ways: alone, for its contents and layout, and through the
 * window's action, for what it reads from and writes to the meter plug-in. The plug-in is loaded
 * once before the tests and shared by them, so each run of the action first sets the plug-in's
 * values and then clears its call log. Each data row supplies starting values, a step that plays
 * the user, and the writes expected after the reads. The step is registered before the action is
 * triggered, and the log is compared once the action has returned.
 */
#include "modalanswer.h"
#include "optiondialog.h"
#include "widget.h"

#include <ifakemeter.h>
#include <imydmm.h>

#include <buildfiles.h>

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPluginLoader>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using DialogStep = std::function<void(OptionDialog *)>;
// Lets a step travel through a QVariant, which is how the test data table stores its columns and
// how QFETCH gets them back.
Q_DECLARE_METATYPE(DialogStep)

// The Options action: the dialog is filled from the meter plug-in and writes
// back only when confirmed.
class TestOptions : public QObject
{
    Q_OBJECT

private:
    // Two interfaces of the one plug-in object: settings puts values in, meter shows which calls
    // were made. The loader owns neither for the test, and destroying it does not unload the
    // plug-in, so both stay valid after initTestCase.
    IFakeMeter *meter = nullptr;
    IMyDmm *settings = nullptr;

    // Matches both type and object name, and gives null when either differs. Callers use the
    // result unchecked, so renaming a field in the dialog means renaming it here.
    template<typename T>
    static T *field(OptionDialog *dialog, const char *name)
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }

    // What a cell of the layout holds: a field by its name, a label by its
    // text, and the cell's alignment when it has one.
    static QString described(QLayoutItem *item)
    {
        if (!item)
            return QStringLiteral("-");
        // Spacers go first because they have no widget to ask for a name below.
        if (item->spacerItem())
            return item->expandingDirections() == Qt::Horizontal ? QStringLiteral("stretch") : QStringLiteral("spacer");
        const QWidget *widget = item->widget();
        QString text = widget->objectName();
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            text = QStringLiteral("QLabel ") + label->text();
        // Only a bare AlignRight counts as right. Combined with AlignVCenter it would be 0x2 |
        // 0x80 and read "aligned 0x82", so an added vertical flag shows up in the comparison.
        if (item->alignment() == Qt::AlignRight)
            text += QStringLiteral(", right");
        else if (item->alignment())
            text += QStringLiteral(", aligned 0x%1").arg(int(item->alignment()), 0, 16);
        return text;
    }

    // The reads expected when the dialog is filled, in order. "infinite" is listed twice because
    // it is read a second time at the end; the log is compared as a whole, so an extra, missing or
    // reordered read fails every row.
    static QStringList fillCalls()
    {
        return {"samplePoints", "infinite", "sampleRate", "skipRepeat", "infinite"};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QPluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/") + pluginFileName("fakemeter"));
        // A plug-in that fails to load gives a null instance, and the casts pass that null on, so
        // the one check below covers both a failed load and a missing interface.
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
        auto *infinite = field<QCheckBox>(&dialog, "infiniteBox");
        // The points field follows the box at once, without the dialog being confirmed.
        infinite->setChecked(true);
        QVERIFY(!points->isEnabled());
        infinite->setChecked(false);
        QVERIFY(points->isEnabled());
    }

    // The grid of labels and fields over the row of buttons, each widget in
    // its place, with its alignment and no size of its own: the dialog takes
    // the size of its layout.
    void dialogLayout()
    {
        OptionDialog dialog(nullptr);
        QCOMPARE(dialog.windowFlags(), QDialog().windowFlags());
        auto *column = qobject_cast<QVBoxLayout *>(dialog.layout());
        QVERIFY(column);
        QCOMPARE(column->count(), 2);
        auto *grid = qobject_cast<QGridLayout *>(column->itemAt(0)->layout());
        auto *buttons = qobject_cast<QHBoxLayout *>(column->itemAt(1)->layout());
        QVERIFY(grid && buttons);
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->columnCount(), 3);
        QStringList cells;
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int col = 0; col < grid->columnCount(); ++col) {
                QLayoutItem *item = grid->itemAtPosition(row, col);
                if (item) {
                    int r, c, rowSpan, columnSpan;
                    // An item spanning several cells would be returned for each of them, so the
                    // span must be 1 by 1 for the list of cells to show every widget once.
                    grid->getItemPosition(grid->indexOf(item->widget()), &r, &c, &rowSpan, &columnSpan);
                    QCOMPARE(QSize(columnSpan, rowSpan), QSize(1, 1));
                }
                cells << described(item);
            }
        }
        // Row by row, three cells each: index 4 is row 1, column 1, the sampleRateBox. The dashes
        // are the empty third cells of the last two rows.
        QCOMPARE(cells, (QStringList{"QLabel Sample points, right", "samplePointsBox", "infiniteBox",
                                     "QLabel Sample rate, right", "sampleRateBox", "-",
                                     "QLabel Skip repeat reading, right", "skipRepeatBox", "-"}));
        QStringList row;
        for (int i = 0; i < buttons->count(); ++i)
            row << described(buttons->itemAt(i));
        QCOMPARE(row, (QStringList{"stretch", "okButton", "cancelButton"}));

        // Geometry is settled only once the window is shown, so the size and position checks come
        // after this.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), dialog.sizeHint());
        QCOMPARE(dialog.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        // The search is recursive, so it also covers widgets nested inside the fields.
        for (const QWidget *widget : dialog.findChildren<QWidget *>()) {
            QCOMPARE(widget->minimumSize(), QSize(0, 0));
            QCOMPARE(widget->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        }
        // As shown: each label as wide as its text, at the right of its cell;
        // the buttons at the right of their row.
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QWidget *label = grid->itemAtPosition(r, 0)->widget();
            QCOMPARE(label->width(), label->sizeHint().width());
            QCOMPARE(label->geometry().right(), grid->cellRect(r, 0).right());
        }
        QCOMPARE(field<QPushButton>(&dialog, "cancelButton")->geometry().right(), buttons->geometry().right());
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
        // The spin box raises 0 to its minimum of 1, so confirming without an edit still changes
        // the stored value.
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
                   // The points are set before infinite disables their field; the 7 must still be
                   // written.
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
        // Removed before the window is built, so that no row starts with a file left by an earlier
        // one.
        QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml"));
        settings->setSamplePoints(points);
        settings->setInfinite(infinite);
        settings->setSampleRate(40);
        settings->setSkipRepeat(true);
        Widget window;
        // Drops the calls made by the setters above and while the window was built, leaving only
        // those caused by the action.
        meter->clearCalls();
        // Becomes null by itself when the dialog is destroyed, which is what the check after the
        // trigger relies on.
        QPointer<OptionDialog> shown;
        answerNextModal([&shown, step](QWidget *modal) {
            shown = qobject_cast<OptionDialog *>(modal);
            // A failed check in here or in the step leaves only that function; the test is still
            // marked as failed.
            QVERIFY(shown);
            QCOMPARE(shown->parentWidget()->objectName(), QStringLiteral("Widget"));
            step(shown);
        });
        window.findChild<QAction *>(QStringLiteral("actionOption"))->trigger();
        QVERIFY(shown.isNull()); // deleted after use
        // With cancel, escape or close the writes are empty, so the log must hold exactly the five
        // reads; with Ok it holds nine entries, the four writes last.
        QCOMPARE(meter->calls(), fillCalls() + writes);
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
