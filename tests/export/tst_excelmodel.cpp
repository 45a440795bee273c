/*
 * Checks how a cell reference is parsed, how an assigned QVariant becomes a number, text, boolean
 * or empty cell, and how a sheet and an application behave around those values. The tests go from
 * the parts to the whole: data tables drive CellRange::parse and CellValue::fromAssigned, short
 * sequences of assignments drive SheetContents, and ExcelApplication is walked from setControl to
 * Quit. Rows and columns count from 1. The tests build their own objects and share no state.
 */
#include <cellrange.h>
#include <cellvalue.h>
#include <excelapplication.h>
#include <sheetcontents.h>

#include <QTemporaryDir>
#include <QtTest>

// Makes the kind a type that a QVariant can hold, as the "kind" column of the assignedValues table
// needs.
Q_DECLARE_METATYPE(CellValue::Kind)

// Our Excel stand-in's object model: references, how assigned values are
// stored, the order of assignments, and the application's life.
class TestExcelModel : public QObject
{
    Q_OBJECT

private:
    // Cells of any kind but Text give their number, so a stored 2 reads as "2", just like the text
    // "2". A test that cares about the difference must compare the kind.
    static QString cellText(const SheetContents &sheet, int row, int column)
    {
        const CellValue cell = sheet.cell(row, column);
        return cell.kind == CellValue::Kind::Text ? cell.text : QString::number(cell.number);
    }

private Q_SLOTS:
    void rangeReferences_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QRect>("cells"); // x = column, y = row
        QTest::newRow("block") << "B2:F4" << true << QRect(QPoint(2, 2), QPoint(6, 4));
        QTest::newRow("corners swapped") << "B2:B1" << true << QRect(QPoint(2, 1), QPoint(2, 2));
        QTest::newRow("absolute, lower case") << "$a$1" << true << QRect(1, 1, 1, 1);
        QTest::newRow("two letters") << "AA10" << true << QRect(27, 10, 1, 1);
        // Letters count in base 26 with A as 1: XFD is 24 * 676 + 6 * 26 + 4 = 16384. The next two
        // rows go one past each limit, and one bad corner refuses the whole range.
        QTest::newRow("last cell") << "XFD1048576" << true << QRect(16384, 1048576, 1, 1);
        QTest::newRow("column past the sheet") << "XFE1" << false << QRect();
        QTest::newRow("row past the sheet") << "A2:F1048577" << false << QRect();
        QTest::newRow("row 0") << "A0" << false << QRect();
        QTest::newRow("empty") << "" << false << QRect();
        QTest::newRow("three corners") << "A1:B2:C3" << false << QRect();
        QTest::newRow("digits first") << "1A" << false << QRect();
    }

    void rangeReferences()
    {
        QFETCH(QString, reference);
        QFETCH(bool, valid);
        QFETCH(QRect, cells);
        const std::optional<CellRange> range = CellRange::parse(reference);
        QCOMPARE(bool(range), valid);
        // An empty optional must not be dereferenced, so refused references stop here. For "B2:B1"
        // the match also proves that parse puts the corners in order, top 1 and bottom 2.
        if (range)
            QCOMPARE(QRect(QPoint(range->left, range->top), QPoint(range->right, range->bottom)), cells);
    }

    void assignedValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<CellValue::Kind>("kind");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("isDate");
        const QString date = QStringLiteral("yyyy-MM-dd hh:mm:ss");
        const QString text = QStringLiteral("@");
        const QString general = QStringLiteral("General");
        using K = CellValue::Kind;
        QTest::newRow("int") << QVariant(7) << general << K::Number << 7.0 << false;
        QTest::newRow("int in a text cell") << QVariant(7) << text << K::Number << 7.0 << false;
        // Dates are stored as days plus a fraction of a day: 2 January 2024 is day 45293, and
        // 03:04:05 is 3 * 3600 + 4 * 60 + 5 = 11045 of 86400 seconds.
        QTest::newRow("date text in a date cell")
            << QVariant("2024-01-02 03:04:05") << date << K::Number << 45293 + 11045 / 86400.0 << true;
        QTest::newRow("date text in a text cell") << QVariant("2024-01-02 03:04:05") << text << K::Text << 0.0 << false;
        QTest::newRow("date text in a General cell") << QVariant("2024/1/2 12:00") << general << K::Number << 45293.5 << true;
        QTest::newRow("first day of 1900") << QVariant("1900-01-01") << date << K::Number << 1.0 << true;
        QTest::newRow("28 February 1900") << QVariant("1900-02-28") << date << K::Number << 59.0 << true;
        // Excel counts a 29 February 1900 that never existed, so number 60 belongs to no real date
        // and the count jumps from 59 to 61 here.
        QTest::newRow("1 March 1900") << QVariant("1900-03-01") << date << K::Number << 61.0 << true;
        QTest::newRow("before 1900") << QVariant("1899-12-31 00:00:00") << date << K::Text << 0.0 << false;
        QTest::newRow("no such day") << QVariant("2023-02-29 00:00:00") << date << K::Text << 0.0 << false;
        QTest::newRow("no such hour") << QVariant("2024-01-02 24:00:00") << date << K::Text << 0.0 << false;
        QTest::newRow("trailing text") << QVariant("2024-01-02 03:04:05x") << date << K::Text << 0.0 << false;
        QTest::newRow("number text") << QVariant("0012.50") << general << K::Number << 12.5 << false;
        QTest::newRow("number text in a text cell") << QVariant("0012.50") << text << K::Text << 0.0 << false;
        QTest::newRow("word") << QVariant("No.") << general << K::Text << 0.0 << false;
        QTest::newRow("infinity text") << QVariant("inf") << general << K::Text << 0.0 << false;
        QTest::newRow("nothing") << QVariant() << general << K::Empty << 0.0 << false;
        QTest::newRow("bool") << QVariant(true) << general << K::Boolean << 1.0 << false;
        QTest::newRow("date-time value") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(18, 0))) << general
                                         << K::Number << 45293.75 << true;
    }

    void assignedValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(CellValue::Kind, kind);
        QFETCH(double, number);
        QFETCH(bool, isDate);
        const CellValue cell = CellValue::fromAssigned(value, format);
        QCOMPARE(cell.kind, kind);
        QCOMPARE(cell.isDate, isDate);
        // A fraction of a day is seldom exact in binary, so a difference below 1e-9 day, about
        // 0.09 ms, passes. The 0.0 in text and empty rows is a filler and is not compared.
        if (kind == CellValue::Kind::Number || kind == CellValue::Kind::Boolean)
            QVERIFY2(qAbs(cell.number - number) < 1e-9, qPrintable(QString::number(cell.number, 'f', 12)));
        if (kind == CellValue::Kind::Text)
            QCOMPARE(cell.text, value.toString());
    }

    // A value is read under the format the cell had when it was assigned, as
    // Excel reads it; a later format changes only how the cell shows.
    void formatAppliesToLaterAssignments()
    {
        SheetContents sheet;
        const CellRange a1 = *CellRange::parse("A1");
        // A1 gets its text while still General and becomes the number 12; A2 gets the same text
        // after "@" was set and keeps it as text. Setting the format first would make both text.
        sheet.assign(a1, QStringLiteral("12"));
        sheet.setNumberFormat(*CellRange::parse("A1:A2"), QStringLiteral("@"));
        sheet.assign(*CellRange::parse("A2"), QStringLiteral("12"));
        QCOMPARE(sheet.cell(1, 1).kind, CellValue::Kind::Number);
        QCOMPARE(sheet.cell(2, 1).kind, CellValue::Kind::Text);
        QCOMPARE(sheet.numberFormat(1, 1), QStringLiteral("@"));
        QCOMPARE(sheet.numberFormat(3, 1), QStringLiteral("General"));
    }

    // The latest assignment to a cell wins, whether it came as a single cell or
    // in a block; a list smaller than its range leaves the rest as it was.
    void latestAssignmentWins()
    {
        SheetContents sheet;
        sheet.assign(*CellRange::parse("A1:C2"), QStringLiteral("x"));
        sheet.assign(*CellRange::parse("B1"), QStringLiteral("single"));
        // One row of two values meets a range of two rows and three columns: A1 becomes 1, B1
        // becomes 2 in place of "single", and C1 and the second row keep "x".
        sheet.assign(*CellRange::parse("A1:C2"), QVariantList{QVariantList{1, 2}});
        sheet.assign(*CellRange::parse("A1"), QStringLiteral("last"));
        sheet.assign(*CellRange::parse("E5:F6"), QVariantList());

        QStringList visited;
        QVERIFY(sheet.forEachCell([&](int row, int column, const CellValue &, const QString &) {
            visited.append(QStringLiteral("%1%2=%3").arg(QChar('A' + column - 1)).arg(row).arg(cellText(sheet, row, column)));
            return true;
        }));
        // This also fixes the order of the visit, row by row and left to right, and shows that the
        // empty list stored nothing in E5:F6.
        QCOMPARE(visited, QStringList({"A1=last", "B1=2", "C1=x", "A2=x", "B2=x", "C2=x"}));
    }

    void applicationLife()
    {
        ExcelApplication excel;
        // No sub-object is given before setControl succeeds, and a refused program name does not
        // block a correct one after it.
        QVERIFY(!excel.querySubObject("Workbooks"));
        QVERIFY(!excel.setControl(QStringLiteral("Word.Application")));
        QVERIFY(excel.setControl(QStringLiteral("Excel.Application")));
        QVERIFY(!excel.querySubObject("ActiveWorkBook"));
        excel.querySubObject("Workbooks")->dynamicCall("Add");
        std::unique_ptr<IAutomationObject> workbook = excel.querySubObject("ActiveWorkBook");
        QVERIFY(workbook);
        QVERIFY(workbook->querySubObject("Sheets")->querySubObject("Item(int)", {1}));
        QVERIFY(!workbook->querySubObject("Sheets")->querySubObject("Item(int)", {2}));
        // The test holds its workbook object across Quit, so the SaveAs below reaches a workbook
        // that is already closed and must answer false rather than write the file.
        excel.dynamicCall("Quit(void)");
        QVERIFY(!excel.querySubObject("ActiveWorkBook"));

        // A workbook closed by Quit is not saved any more.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("late.xlsx"));
        QCOMPARE(workbook->dynamicCall("SaveAs(const QString &,int,QString,QString,bool,bool)", {path, -4143, "", "", false, false}),
                 QVariant(false));
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_MAIN(TestExcelModel)
#include "tst_excelmodel.moc"
