#include "platform/savedialog.h"
#include "platform/savename.h"

#include <QtTest>

// The names that the save dialogs' answers become: the suffix a name typed
// without one gets, and what each platform leaves to its own dialog.
class TestSaveDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withSuffix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("result");
        QTest::newRow("bare name") << "/home/u/chart" << "jpg" << "/home/u/chart.jpg";
        QTest::newRow("name ending in a dot") << "/home/u/chart." << "jpg" << "/home/u/chart.jpg";
        QTest::newRow("dot in the folder only") << "/home/u.v/book" << "xlsx" << "/home/u.v/book.xlsx";
        QTest::newRow("the same suffix") << "/home/u/chart.jpg" << "jpg" << "/home/u/chart.jpg";
        QTest::newRow("another suffix stays") << "/home/u/book.xls" << "xlsx" << "/home/u/book.xls";
        QTest::newRow("cancelled dialog") << "" << "jpg" << "";
        QTest::newRow("filter without a suffix") << "/home/u/chart" << "" << "/home/u/chart";
    }

    void withSuffix()
    {
        QFETCH(QString, path);
        QFETCH(QString, suffix);
        QFETCH(QString, result);
        QCOMPARE(::withSuffix(path, suffix), result);
    }

    void filterSuffix_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("jpeg") << "JPEG File(*.jpg)" << "jpg";
        QTest::newRow("workbook") << "Excel File(*.xlsx)" << "xlsx";
        QTest::newRow("any file") << "All files(*)" << "";
        QTest::newRow("no pattern") << "Excel File" << "";
    }

    void filterSuffix()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QCOMPARE(::filterSuffix(filter), suffix);
    }

    // Windows keeps the dialog of Excel's .xls and adds nothing: its own
    // dialog adds the suffix. Linux offers what it writes, and adds it.
    void platformDialogs()
    {
        const QString jpeg = QStringLiteral("JPEG File(*.jpg)");
#ifdef Q_OS_WIN
        QCOMPARE(Platform::workbookFilter(), QStringLiteral("Excel File(*.xls)"));
        QCOMPARE(Platform::savePath(QStringLiteral("C:/u/chart"), jpeg), QStringLiteral("C:/u/chart"));
#else
        QCOMPARE(Platform::workbookFilter(), QStringLiteral("Excel File(*.xlsx)"));
        QCOMPARE(Platform::savePath(QStringLiteral("/u/chart"), jpeg), QStringLiteral("/u/chart.jpg"));
        QCOMPARE(Platform::savePath(QStringLiteral("/u/book"), Platform::workbookFilter()),
                 QStringLiteral("/u/book.xlsx"));
        QCOMPARE(Platform::savePath(QStringLiteral("/u/chart.png"), jpeg), QStringLiteral("/u/chart.png"));
#endif
    }
};

QTEST_APPLESS_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
