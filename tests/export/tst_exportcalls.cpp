/*
 * Runs the export from the file dialog to the closing message with a recorder in place of Excel,
 * then checks what the recorder saw. The recorder's factory is installed once for the class, and
 * the former one is put back at the end. A test fills a model, tells the recorder what to refuse
 * or fail, answers the dialogs through runExport and compares the message, the recorded calls and
 * the number of objects still alive. Settings on the recorder must come before runExport, because
 * the export is over when it returns.
 */
#include "exportexpectations.h"
#include "exportfixtures.h"
#include "recordingautomation.h"

#include <automationfactory.h>
#include <platform/savedialog.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace ExportExpectations;
using namespace ExportFixtures;

namespace {
// Matches by member name alone, whatever object was called, and keeps the order of the calls.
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

    QList<ModalSeen> runExport(const QAbstractItemModel &model, const QStringList &headers,
                               const QString &fileName)
    {
        return exportWithDialogs(window, model, headers, fileName);
    }

    void verifyMessage(const QList<ModalSeen> &seen, const QString &text, int dialogs = 2)
    {
        // The namespace is needed because this method hides the function of the same name. The
        // default of 2 dialogs is the file dialog and the message; a question about overwriting
        // makes 3.
        ExportExpectations::verifyMessage(seen, text, window, dialogs);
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

    // Runs before each test and each data row, so the calls and the failures set in one case do
    // not reach the next. The recorder is assigned, not replaced, as the installed factory belongs
    // to this object.
    void init() { recorder = AutomationRecorder(); }

    void callSequence_data() { addExportCases(); }

    void callSequence()
    {
        QFETCH(QStringList, headers);
        QFETCH(QVariantList, rows);
        QFETCH(QStringList, rangeTexts);
        const auto model = tableModel(rows, headers.size());
        const QList<ModalSeen> seen = runExport(*model, headers, fileName());
        verifyMessage(seen, exportedText);
        // toNativeSeparators leaves '/' alone where it is the native separator, so the replacement
        // gives the same backslash path on each platform.
        const QString serverPath = QDir::toNativeSeparators(fileName()).replace('/', '\\');
        compareCalls(recorder.calls, exportCalls(headers, rows, rangeTexts, serverPath));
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
        // Equal parts on both sides show that the separators changed and the names between them
        // did not.
        QCOMPARE(path.split('\\'), fileName().split('/'));
    }

    void fileDialogAndCancel()
    {
        const auto model = tableModel(resistanceRows(3), 6);
        // An empty file name makes the script cancel the file dialog.
        const QList<ModalSeen> seen = runExport(*model, resistanceHeaders(), QString());
        QCOMPARE(seen.size(), 1); // no message after a cancel
        QCOMPARE(seen.first().kind, QStringLiteral("file"));
        QCOMPARE(seen.first().title, QStringLiteral("Export the datas to a excel file."));
        QCOMPARE(seen.first().text, Platform::workbookFilter());
        QCOMPARE(seen.first().parent, &window);
        QCOMPARE(recorder.created, 0);
    }

    void failingSetControlReportsExcelMissing()
    {
        recorder.controlResult = false;
        const auto model = tableModel(resistanceRows(3), 6);
        verifyMessage(runExport(*model, resistanceHeaders(), fileName()), notInstalledText);
        // The single recorded call shows that Excel is not asked to quit when it could not be
        // started.
        compareCalls(recorder.calls, {{"application", "setControl", "Excel.Application", {}}});
        QCOMPARE(recorder.alive, 0);
    }

    // In every case of SaveAs the workbook is closed and Excel quit afterwards.
    void saveAsOutcome_data() { addSaveAsCases(); }

    void saveAsOutcome()
    {
        QFETCH(QVariant, result);
        QFETCH(bool, raises);
        QFETCH(bool, staleFile);
        QFETCH(QByteArray, writes);
        QFETCH(bool, saved);
        const QString path = dir.filePath(QStringLiteral("outcome.xls"));
        // With a stale file in place the file dialog is followed by a question about overwriting,
        // hence the third dialog expected below.
        prepareSavePath(path, staleFile);
        recorder.saveAsResult = result;
        recorder.saveAsRaises = raises;
        recorder.saveAsWrites = writes;
        const auto model = tableModel(voltageRows(2), 4);
        verifyMessage(runExport(*model, voltageHeaders(), path), saved ? exportedText : failedText,
                      staleFile ? 3 : 2);
        // Guards the three at() calls below, which need three recorded calls to look at.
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
        // Three rows of six columns below the header in row 1 make A2:F4. The second column tells
        // whether Close is still expected: not without a workbook object, but a missing Workbooks
        // still leaves ActiveWorkBook to close.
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
        // A missing object must be tested for before use, so no recorded call may carry its name.
        for (const AutomationCall &call : recorder.calls)
            QVERIFY2(call.object != missing, qPrintable(describe(call)));
        QCOMPARE(callsOf(recorder.calls, QStringLiteral("Close(Boolean)")).size(), closed ? 1 : 0);
        QCOMPARE(recorder.calls.last().member, QStringLiteral("Quit(void)"));
        QCOMPARE(recorder.alive, 0);
    }

    // A write of part of the table that fails (a busy server that outlasted
    // the retries): the calls go on, but the workbook, which lacks that part,
    // is not saved, and the user learns that the export failed.
    void failedWriteFailsWithoutSaving_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("header cell") << QStringLiteral("Cells(1,3)");
        // Column B holds the times and gets the date format, and C to F get the text format, each
        // over data rows 2 to 4.
        QTest::newRow("date format") << QStringLiteral("Range(B2:B4)");
        QTest::newRow("text format") << QStringLiteral("Range(C2:F4)");
        QTest::newRow("data") << QStringLiteral("Range(A2:F4)");
    }

    void failedWriteFailsWithoutSaving()
    {
        QFETCH(QString, failing);
        recorder.failingObjects.insert(failing);
        const auto model = tableModel(resistanceRows(3), 6);
        verifyMessage(runExport(*model, resistanceHeaders(), fileName()), failedText);
        QVERIFY(callsOf(recorder.calls, saveAsMember).isEmpty());
        // Unlike a missing object, a failing one is there and gets called. This check shows that
        // the failure came from the named object's write and not from an earlier stop.
        QVERIFY(std::any_of(recorder.calls.begin(), recorder.calls.end(),
                            [&](const AutomationCall &call) { return call.object == failing; }));
        QCOMPARE(callsOf(recorder.calls, QStringLiteral("Close(Boolean)")).size(), 1);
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
        // The C++ literal holds a single backslash. After '/' is turned into '\\' for Excel, the
        // file "a\b.xls" would read as a file "b.xls" in a folder "a".
        const QString name = dir.filePath(QStringLiteral("sub/a\\b.xls"));
        verifyMessage(runExport(*model, resistanceHeaders(), name), failedText);
        QCOMPARE(recorder.created, 0);
    }
};

QTEST_MAIN(TestExportCalls)
#include "tst_exportcalls.moc"
