/*
 * Supplies the test rows, scripted dialogs and expected automation calls used to check a table
 * export. The case builders fill data-driven tests, exportWithDialogs runs an export under
 * prepared answers, and verifyMessage checks the dialogs it returns. exportCalls lays out the
 * whole call sequence, which compareCalls matches in order against a recorded one, using
 * sameVariant for arguments and describe for failure text. A QtTest macro that fails here returns
 * only from its helper, so the calling test runs on unless it checks for the failure itself.
 */
#include "exportexpectations.h"

#include "exportfixtures.h"

#include <exporttable.h>

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <algorithm>

namespace ExportExpectations {

// Members are compared as exact text, spaces included. exportCalls spells out the same signature
// as a literal, so the two must change together.
const QString saveAsMember = QStringLiteral("SaveAs(const QString &,int,QString,QString,bool,bool)");
const QString exportedText = QStringLiteral("The datas is exported successfully.");
const QString failedText = QStringLiteral("The datas is exported failed.");
const QString notInstalledText =
    QStringLiteral("The datas is exported failed, your computer may not have installed excel.");

// Data starts in sheet row 2, below the headers, so a range ends at the row count plus one: three
// rows end at 4, as in A2:F4. With no rows the end is 1, which gives the reversed B2:B1, and those
// range calls are still expected.
void addExportCases()
{
    using namespace ExportFixtures;
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QVariantList>("rows");
    QTest::addColumn<QStringList>("rangeTexts");
    QTest::newRow("three resistance rows") << resistanceHeaders() << resistanceRows(3)
                                           << QStringList{"B2:B4", "C2:F4", "A2:F4"};
    QTest::newRow("three voltage rows") << voltageHeaders() << voltageRows(3)
                                        << QStringList{"B2:B4", "C2:D4", "A2:D4"};
    QTest::newRow("empty resistance table") << resistanceHeaders() << QVariantList()
                                            << QStringList{"B2:B1", "C2:F1", "A2:F1"};
    QTest::newRow("empty voltage table") << voltageHeaders() << QVariantList()
                                         << QStringList{"B2:B1", "C2:D1", "A2:D1"};
}

void addSaveAsCases()
{
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<bool>("raises");
    QTest::addColumn<bool>("staleFile");
    QTest::addColumn<QByteArray>("writes");
    QTest::addColumn<bool>("saved");
    // A null array means no file gets written, whereas the QByteArray("") further down is empty
    // but not null and stands for a file of zero bytes.
    const QByteArray none;
    const QByteArray book("workbook");
    QTest::newRow("true") << QVariant(true) << false << false << none << true;
    QTest::newRow("false") << QVariant(false) << false << false << none << false;
    // A valid value other than true counts as a refusal, unlike the invalid QVariant() below,
    // where the file decides.
    QTest::newRow("zero") << QVariant(0) << false << false << none << false;
    QTest::newRow("no value, file written") << QVariant() << false << false << book << true;
    QTest::newRow("no value, stale file rewritten") << QVariant() << false << true << book << true;
    QTest::newRow("no value, no file") << QVariant() << false << false << none << false;
    QTest::newRow("no value, stale file") << QVariant() << false << true << none << false;
    QTest::newRow("no value, empty file") << QVariant() << false << false << QByteArray("") << false;
    // The raised error outweighs the new, non-empty file.
    QTest::newRow("error, file written") << QVariant() << true << false << book << false;
}

void prepareSavePath(const QString &path, bool staleFile)
{
    // Clears what an earlier row left at the same path, which could otherwise pass for a file
    // written by SaveAs.
    QFile::remove(path);
    if (!staleFile)
        return;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old workbook");
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

QList<ModalSeen> exportWithDialogs(QWidget &window, const QAbstractItemModel &model, const QStringList &headers,
                                   const QString &fileName)
{
    // Answers are listed in the order the dialogs appear.
    QList<ModalScript::Answer> answers{fileName.isEmpty() ? ModalScript::cancel() : ModalScript::chooseFile(fileName),
                                       ModalScript::press()};
    // The file dialog asks before it names an existing file.
    if (!fileName.isEmpty() && QFileInfo::exists(fileName))
        answers.insert(1, ModalScript::press(QMessageBox::Yes));
    ModalScript script(answers);
    exportTable(&window, &model, headers);
    return script.seen;
}

void verifyMessage(const QList<ModalSeen> &seen, const QString &text, QWidget &window, int dialogs)
{
    // Checked first so that last() is not called on an empty list; dialogs must therefore be at
    // least 1.
    QCOMPARE(seen.size(), dialogs);
    const ModalSeen &box = seen.last();
    QCOMPARE(box.kind, QStringLiteral("message"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.title, QString());
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.parent, &window);
}

// An object is named after the call that produced it, so the result of Cells(int,int) with 1 and 2
// is "Cells(1,2)". The length is 8 opening calls, 2 per header, 6 for ranges and 3 to finish: four
// headers give 25. rangeTexts needs at least three entries.
QVector<AutomationCall> exportCalls(const QStringList &headers, const QVariantList &rows,
                                    const QStringList &rangeTexts, const QString &serverPath)
{
    const QString app = QStringLiteral("application");
    const QString workbooks = QStringLiteral("Workbooks()");
    const QString workbook = QStringLiteral("ActiveWorkBook()");
    const QString sheet = QStringLiteral("Item(1)");
    const QString rangeMember = QStringLiteral("Range(const QString&)");
    const QString formatMember = QStringLiteral("SetNumberFormat(const QString&)");
    QVector<AutomationCall> expected{
        {app, "setControl", "Excel.Application", {}},
        {app, "dynamicCall", "SetVisible(bool)", {false}},
        {app, "setProperty", "DisplayAlerts", {false}},
        {app, "querySubObject", "Workbooks", {}},
        {workbooks, "dynamicCall", "Add", {}},
        {app, "querySubObject", "ActiveWorkBook", {}},
        {workbook, "querySubObject", "Sheets", {}},
        {"Sheets()", "querySubObject", "Item(int)", {1}},
    };
    // Cells count from 1 but the list from 0, so k = 1 writes the first header to A1.
    for (int k = 1; k <= headers.size(); ++k) {
        expected.append({sheet, "querySubObject", "Cells(int,int)", {1, k}});
        expected.append({QStringLiteral("Cells(1,%1)").arg(k), "dynamicCall", "Value", {headers.at(k - 1)}});
    }
    const auto range = [&](int i) { return QStringLiteral("Range(%1)").arg(rangeTexts.at(i)); };
    expected.append({sheet, "querySubObject", rangeMember, {rangeTexts.at(0)}});
    expected.append({range(0), "dynamicCall", formatMember, {QStringLiteral("yyyy-MM-dd hh:mm:ss")}});
    expected.append({sheet, "querySubObject", rangeMember, {rangeTexts.at(1)}});
    // The text format precedes the values because Excel converts number-like text on entry, and
    // formatting afterwards would not bring the original text back.
    expected.append({range(1), "dynamicCall", formatMember, {QStringLiteral("@")}});
    expected.append({sheet, "querySubObject", rangeMember, {rangeTexts.at(2)}});
    // The whole table travels as one nested list in a single argument, not one call per cell.
    expected.append({range(2), "setProperty", "Value", {QVariant(rows)}});
    expected.append({workbook, "dynamicCall", "SaveAs(const QString &,int,QString,QString,bool,bool)",
                     {serverPath, -4143, QString(""), QString(""), false, false}});
    expected.append({workbook, "dynamicCall", "Close(Boolean)", {false}});
    expected.append({app, "dynamicCall", "Quit(void)", {}});
    return expected;
}

// QVariant's own comparison may convert between types, so that the number 1 could equal the text
// "1". Checking types first, at each level of nested lists, keeps such a mix-up from passing.
bool sameVariant(const QVariant &a, const QVariant &b)
{
    if (a.userType() != b.userType())
        return false;
    if (a.userType() != QMetaType::QVariantList)
        return a == b;
    const QVariantList left = a.toList();
    const QVariantList right = b.toList();
    if (left.size() != right.size())
        return false;
    for (int i = 0; i < left.size(); ++i) {
        if (!sameVariant(left.at(i), right.at(i)))
            return false;
    }
    return true;
}

namespace {
// The type name is included because two values may differ in nothing else: int:1 against
// QString:1.
QString describe(const QVariant &value)
{
    if (value.userType() != QMetaType::QVariantList)
        return QStringLiteral("%1:%2").arg(QString::fromLatin1(value.typeName()), value.toString());
    QStringList items;
    for (const QVariant &item : value.toList())
        items.append(describe(item));
    return QStringLiteral("[%1]").arg(items.join(QLatin1String(", ")));
}
} // namespace

QString describe(const AutomationCall &call)
{
    QStringList args;
    for (const QVariant &arg : call.args)
        args.append(describe(arg));
    // Passing all four texts to one arg() call fills them in a single pass, so a "%1" inside an
    // argument is left as it is.
    return QStringLiteral("%1 %2 %3 (%4)").arg(call.object, call.operation, call.member, args.join(QLatin1String(", ")));
}

void compareCalls(const QVector<AutomationCall> &actual, const QVector<AutomationCall> &expected)
{
    // The common part is compared before the lengths, so a failure names the first differing call
    // rather than just two counts.
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        const AutomationCall &a = actual.at(i);
        const AutomationCall &e = expected.at(i);
        bool same = a.object == e.object && a.operation == e.operation && a.member == e.member
            && a.args.size() == e.args.size();
        // same already implies equal argument counts, which keeps the index into e.args within
        // range.
        for (int k = 0; same && k < a.args.size(); ++k)
            same = sameVariant(a.args.at(k), e.args.at(k));
        QVERIFY2(same, qPrintable(QStringLiteral("call %1: got %2, expected %3").arg(i).arg(describe(a), describe(e))));
    }
    // Catches calls missing from the end or added after it, which the loop does not reach.
    QCOMPARE(actual.size(), expected.size());
}

} // namespace ExportExpectations
