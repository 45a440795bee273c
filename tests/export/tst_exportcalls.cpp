#include "exportexpectations.h"
#include "exportfixtures.h"
#include "modalscript.h"
#include "recordingautomation.h"

#include <automationfactory.h>
#include <exporttable.h>
#include <platform/savedialog.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ExportExpectations;
using namespace ExportFixtures;

namespace {
const QString saveAsMember = QStringLiteral("SaveAs(const QString &,int,QString,QString,bool,bool)");
const QString exportedText = QStringLiteral("The datas is exported successfully.");
const QString failedText = QStringLiteral("The datas is exported failed.");
const QString notInstalledText =
    QStringLiteral("The datas is exported failed, your computer may not have installed excel.");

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

    // The last of the dialogs seen is the export's message box.
    void verifyMessage(const QList<ModalSeen> &seen, const QString &text, int dialogs = 2)
    {
        QCOMPARE(seen.size(), dialogs);
        const ModalSeen &box = seen.last();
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

    void callSequence_data() { addExportCases(); }

    void callSequence()
    {
        QFETCH(QStringList, headers);
        QFETCH(QVariantList, rows);
        QFETCH(QStringList, rangeTexts);
        const auto model = tableModel(rows, headers.size());
        const QList<ModalSeen> seen = runExport(*model, headers, fileName());
        verifyMessage(seen, exportedText);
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
        QCOMPARE(path.split('\\'), fileName().split('/'));
    }

    void fileDialogAndCancel()
    {
        const auto model = tableModel(resistanceRows(3), 6);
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
        compareCalls(recorder.calls, {{"application", "setControl", "Excel.Application", {}}});
        QCOMPARE(recorder.alive, 0);
    }

    // Excel's SaveAs returns no value: the workbook counts as saved when SaveAs
    // returns true, or raises no error and leaves a new, non-empty file. In
    // every case the workbook is closed and Excel quit afterwards.
    void saveAsOutcome_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<bool>("raises");
        QTest::addColumn<bool>("staleFile"); // a file an hour old at the path before
        QTest::addColumn<QByteArray>("writes");
        QTest::addColumn<bool>("saved");
        const QByteArray none;
        const QByteArray book("workbook");
        QTest::newRow("true") << QVariant(true) << false << false << none << true;
        QTest::newRow("false") << QVariant(false) << false << false << none << false;
        QTest::newRow("zero") << QVariant(0) << false << false << none << false;
        QTest::newRow("no value, file written") << QVariant() << false << false << book << true;
        QTest::newRow("no value, stale file rewritten") << QVariant() << false << true << book << true;
        QTest::newRow("no value, no file") << QVariant() << false << false << none << false;
        QTest::newRow("no value, stale file") << QVariant() << false << true << none << false;
        QTest::newRow("no value, empty file") << QVariant() << false << false << QByteArray("") << false;
        QTest::newRow("error, file written") << QVariant() << true << false << book << false;
    }

    void saveAsOutcome()
    {
        QFETCH(QVariant, result);
        QFETCH(bool, raises);
        QFETCH(bool, staleFile);
        QFETCH(QByteArray, writes);
        QFETCH(bool, saved);
        const QString path = dir.filePath(QStringLiteral("outcome.xls"));
        QFile::remove(path);
        if (staleFile) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old workbook");
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        recorder.saveAsResult = result;
        recorder.saveAsRaises = raises;
        recorder.saveAsWrites = writes;
        const auto model = tableModel(voltageRows(2), 4);
        // The file dialog asks before it names an existing file.
        QList<ModalScript::Answer> answers{ModalScript::chooseFile(path), ModalScript::press()};
        if (staleFile)
            answers.insert(1, ModalScript::press(QMessageBox::Yes));
        ModalScript script(answers);
        exportTable(&window, model.get(), voltageHeaders());
        verifyMessage(script.seen, saved ? exportedText : failedText, answers.size());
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
