#include "exportfixtures.h"
#include "modalscript.h"
#include "recordingautomation.h"

#include <automationfactory.h>
#include <exporttable.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace ExportFixtures;

namespace {
const QString saveAsMember = QStringLiteral("SaveAs(const QString &,int,QString,QString,bool,bool)");
const QString exportedText = QStringLiteral("The datas is exported successfully.");
const QString failedText = QStringLiteral("The datas is exported failed.");
const QString notInstalledText =
    QStringLiteral("The datas is exported failed, your computer may not have installed excel.");

// Equal values of the same type, lists compared element by element.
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

QString describe(const QVariant &value)
{
    if (value.userType() != QMetaType::QVariantList)
        return QStringLiteral("%1:%2").arg(QString::fromLatin1(value.typeName()), value.toString());
    QStringList items;
    for (const QVariant &item : value.toList())
        items.append(describe(item));
    return QStringLiteral("[%1]").arg(items.join(QLatin1String(", ")));
}

QString describe(const AutomationCall &call)
{
    QStringList args;
    for (const QVariant &arg : call.args)
        args.append(describe(arg));
    return QStringLiteral("%1 %2 %3 (%4)").arg(call.object, call.operation, call.member, args.join(QLatin1String(", ")));
}

void compareCalls(const QVector<AutomationCall> &actual, const QVector<AutomationCall> &expected)
{
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        const AutomationCall &a = actual.at(i);
        const AutomationCall &e = expected.at(i);
        bool same = a.object == e.object && a.operation == e.operation && a.member == e.member
            && a.args.size() == e.args.size();
        for (int k = 0; same && k < a.args.size(); ++k)
            same = sameVariant(a.args.at(k), e.args.at(k));
        QVERIFY2(same, qPrintable(QStringLiteral("call %1: got %2, expected %3").arg(i).arg(describe(a), describe(e))));
    }
    QCOMPARE(actual.size(), expected.size());
}

QVector<AutomationCall> callsOf(const QVector<AutomationCall> &calls, const QString &member)
{
    QVector<AutomationCall> found;
    for (const AutomationCall &call : calls) {
        if (call.member == member)
            found.append(call);
    }
    return found;
}
} // namespace

// exportTable against the recording automation fake: the call sequence, its
// arguments and types, the dialogs, and every failure path.
class TestExportCalls : public QObject
{
    Q_OBJECT

private:
    AutomationRecorder recorder;
    AutomationFactory previousFactory;
    QTemporaryDir dir;
    QWidget window;

    // Runs an export of model, choosing fileName (or cancelling on an empty
    // one), and answers the message box if one comes.
    QList<ModalSeen> runExport(const QAbstractItemModel &model, const QStringList &headers,
                               const QString &fileName)
    {
        ModalScript script({fileName.isEmpty() ? ModalScript::cancel() : ModalScript::chooseFile(fileName),
                            ModalScript::press()});
        exportTable(&window, &model, headers);
        return script.seen;
    }

    void verifyMessage(const QList<ModalSeen> &seen, const QString &text)
    {
        QCOMPARE(seen.size(), 2);
        const ModalSeen &box = seen.at(1);
        QCOMPARE(box.kind, QStringLiteral("message"));
        QCOMPARE(box.text, text);
        QCOMPARE(box.title, QString());
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.parent, &window);
    }

    QString fileName() const { return dir.filePath(QStringLiteral("sub/book.xls")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        previousFactory = setAutomationFactory(recorder.factory());
    }

    void cleanupTestCase() { setAutomationFactory(previousFactory); }

    void init() { recorder = AutomationRecorder(); }

    void callSequence_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<QStringList>("rangeTexts");
        QTest::newRow("three resistance rows") << resistanceHeaders() << resistanceRows(3)
                                               << QStringList{"B2:B4", "C2:F4", "A2:F4"};
        QTest::newRow("three voltage rows")
            << voltageHeaders() << voltageRows(3) << QStringList{"B2:B4", "C2:D4", "A2:D4"};
        QTest::newRow("empty resistance table")
            << resistanceHeaders() << QVariantList() << QStringList{"B2:B1", "C2:F1", "A2:F1"};
        QTest::newRow("empty voltage table")
            << voltageHeaders() << QVariantList() << QStringList{"B2:B1", "C2:D1", "A2:D1"};
    }

    void callSequence()
    {
        QFETCH(QStringList, headers);
        QFETCH(QVariantList, rows);
        QFETCH(QStringList, rangeTexts);
        const auto model = tableModel(rows, headers.size());
        const QList<ModalSeen> seen = runExport(*model, headers, fileName());
        verifyMessage(seen, exportedText);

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
        for (int k = 1; k <= headers.size(); ++k) {
            expected.append({sheet, "querySubObject", "Cells(int,int)", {1, k}});
            expected.append({QStringLiteral("Cells(1,%1)").arg(k), "dynamicCall", "Value", {headers.at(k - 1)}});
        }
        const auto range = [&](int i) { return QStringLiteral("Range(%1)").arg(rangeTexts.at(i)); };
        expected.append({sheet, "querySubObject", rangeMember, {rangeTexts.at(0)}});
        expected.append({range(0), "dynamicCall", formatMember, {QStringLiteral("yyyy-MM-dd hh:mm:ss")}});
        expected.append({sheet, "querySubObject", rangeMember, {rangeTexts.at(1)}});
        expected.append({range(1), "dynamicCall", formatMember, {QStringLiteral("@")}});
        expected.append({sheet, "querySubObject", rangeMember, {rangeTexts.at(2)}});
        expected.append({range(2), "setProperty", "Value", {QVariant(rows)}});
        expected.append({workbook, "dynamicCall", saveAsMember,
                         {QDir::toNativeSeparators(fileName()).replace('/', '\\'), -4143, QString(""),
                          QString(""), false, false}});
        expected.append({workbook, "dynamicCall", "Close(Boolean)", {false}});
        expected.append({app, "dynamicCall", "Quit(void)", {}});
        compareCalls(recorder.calls, expected);
        QCOMPARE(recorder.alive, 0);
    }

    void forwardSlashesReachSaveAsAsBackslashes()
    {
        const auto model = tableModel(resistanceRows(1), 6);
        runExport(*model, resistanceHeaders(), fileName());
        const QVector<AutomationCall> saves = callsOf(recorder.calls, saveAsMember);
        QCOMPARE(saves.size(), 1);
        const QString path = saves.first().args.value(0).toString();
        QVERIFY(fileName().contains('/'));
        QVERIFY2(!path.contains('/'), qPrintable(path));
        QCOMPARE(path.split('\\'), fileName().split('/'));
    }

    void fileDialogAndCancel()
    {
        const auto model = tableModel(resistanceRows(3), 6);
        const QList<ModalSeen> seen = runExport(*model, resistanceHeaders(), QString());
        QCOMPARE(seen.size(), 1); // no message after a cancel
        QCOMPARE(seen.first().kind, QStringLiteral("file"));
        QCOMPARE(seen.first().title, QStringLiteral("Export the datas to a excel file."));
        QCOMPARE(seen.first().text, QStringLiteral("Excel File(*.xls)"));
        QCOMPARE(seen.first().parent, &window);
        QCOMPARE(recorder.created, 0);
    }

    void failingSetControlReportsExcelMissing()
    {
        recorder.controlResult = false;
        const auto model = tableModel(resistanceRows(3), 6);
        verifyMessage(runExport(*model, resistanceHeaders(), fileName()), notInstalledText);
        compareCalls(recorder.calls, {{"application", "setControl", "Excel.Application", {}}});
        QCOMPARE(recorder.alive, 0);
    }

    void failingSaveAsStillClosesAndQuits_data()
    {
        QTest::addColumn<QVariant>("saveAsResult");
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("nothing") << QVariant();
        QTest::newRow("zero") << QVariant(0);
    }

    void failingSaveAsStillClosesAndQuits()
    {
        QFETCH(QVariant, saveAsResult);
        recorder.saveAsResult = saveAsResult;
        const auto model = tableModel(voltageRows(2), 4);
        verifyMessage(runExport(*model, voltageHeaders(), fileName()), failedText);
        QVERIFY(recorder.calls.size() >= 3);
        const auto last = recorder.calls.mid(recorder.calls.size() - 3);
        QCOMPARE(last.at(0).member, saveAsMember);
        QCOMPARE(last.at(1).member, QStringLiteral("Close(Boolean)"));
        QCOMPARE(last.at(2).member, QStringLiteral("Quit(void)"));
        QCOMPARE(recorder.alive, 0);
    }

    // A sub-object the server does not give: the calls on it are skipped, the
    // incomplete workbook is not saved, Excel is still quit, and the user
    // learns that the export failed.
    void missingObjectFailsWithoutSaving_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<bool>("closed");
        QTest::newRow("data range") << QStringLiteral("Range(A2:F4)") << true;
        QTest::newRow("header cell") << QStringLiteral("Cells(1,3)") << true;
        QTest::newRow("worksheet") << QStringLiteral("Item(1)") << true;
        QTest::newRow("workbook") << QStringLiteral("ActiveWorkBook()") << false;
        QTest::newRow("workbooks") << QStringLiteral("Workbooks()") << true;
    }

    void missingObjectFailsWithoutSaving()
    {
        QFETCH(QString, missing);
        QFETCH(bool, closed);
        recorder.missingObjects.insert(missing);
        const auto model = tableModel(resistanceRows(3), 6);
        verifyMessage(runExport(*model, resistanceHeaders(), fileName()), failedText);
        QVERIFY(callsOf(recorder.calls, saveAsMember).isEmpty());
        for (const AutomationCall &call : recorder.calls)
            QVERIFY2(call.object != missing, qPrintable(describe(call)));
        QCOMPARE(callsOf(recorder.calls, QStringLiteral("Close(Boolean)")).size(), closed ? 1 : 0);
        QCOMPARE(recorder.calls.last().member, QStringLiteral("Quit(void)"));
        QCOMPARE(recorder.alive, 0);
    }

    // Where '/' separates, a backslash in the chosen name is part of the name;
    // Excel's path form could not carry it, so nothing is started or written.
    void backslashInNameFailsWhereSlashSeparates()
    {
        if (QDir::separator() == QLatin1Char('\\'))
            QSKIP("a backslash separates folders here");
        const auto model = tableModel(resistanceRows(1), 6);
        const QString name = dir.filePath(QStringLiteral("sub/a\\b.xls"));
        verifyMessage(runExport(*model, resistanceHeaders(), name), failedText);
        QCOMPARE(recorder.created, 0);
    }
};

QTEST_MAIN(TestExportCalls)
#include "tst_exportcalls.moc"
