#include "automationfactory.h"
#include "comautomationobject.h"
#include "exportexpectations.h"
#include "exportfixtures.h"
#include "testexcelserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(TestExcelServer::Bursts)

using namespace ExportExpectations;
using namespace ExportFixtures;

namespace {
// A call on the automation seam as the server gets it, by ActiveQt's reading
// of member strings: setControl creates the application; setProperty, a bare
// property name with one value and a setter "SetX(value)" write a property;
// anything else calls the member (or reads the property) of that name.
AutomationCall asServerGetsIt(const AutomationCall &call)
{
    const QString name = call.member.section(QLatin1Char('('), 0, 0);
    const bool prototype = call.member.contains(QLatin1Char('('));
    if (call.operation == QLatin1String("setControl"))
        return {call.object, QStringLiteral("create"), call.member, {}};
    const bool oneValue = call.operation == QLatin1String("dynamicCall") && call.args.size() == 1;
    if (call.operation == QLatin1String("setProperty") || (oneValue && !prototype))
        return {call.object, QStringLiteral("put"), name, call.args};
    if (oneValue && name.startsWith(QLatin1String("Set")))
        return {call.object, QStringLiteral("put"), name.mid(3), call.args};
    return {call.object, QStringLiteral("invoke"), name, call.args};
}

QVector<AutomationCall> asServerGetsThem(const QVector<AutomationCall> &calls)
{
    QVector<AutomationCall> translated;
    for (const AutomationCall &call : calls)
        translated.append(asServerGetsIt(call));
    return translated;
}
} // namespace

// exportTable through the program's own COM client against a test automation
// server registered as "Excel.Application" by a thread of this process in an
// apartment of its own, so that every call crosses COM's marshalling as it
// does to Excel: the ProgID's lookup, CoCreateInstance of a local server, then
// GetIDsOfNames and Invoke (property writes among them) with every argument,
// the 2-D array of records included, as VARIANTs.
class TestComExport : public QObject
{
    Q_OBJECT

private:
    TestExcelServer server;
    QTemporaryDir dir;
    QWidget window;

    QString fileName() const { return dir.filePath(QStringLiteral("book.xls")); }

    // Exports through a client with that retry budget and pause: the export
    // fails, leaves no file, and has waited for the busy server its whole
    // budget and little more (the calls the server took, and the dialogs).
    void verifyExportGivesUpAfter(std::chrono::milliseconds budget, std::chrono::milliseconds pause)
    {
        const AutomationFactory previous = setAutomationFactory(
            [budget, pause] { return std::make_unique<ComAutomationObject>(budget, pause); });
        const auto model = tableModel(resistanceRows(3), 6);
        QFile::remove(fileName());
        QElapsedTimer timer;
        timer.start();
        verifyMessage(exportWithDialogs(window, *model, resistanceHeaders(), fileName()), failedText, window);
        const qint64 elapsed = timer.elapsed();
        setAutomationFactory(previous);
        QCOMPARE(server.aliveObjects(), 0);
        QVERIFY(!QFile::exists(fileName()));
        QVERIFY2(elapsed >= budget.count() && elapsed < budget.count() + 1500,
                 qPrintable(QStringLiteral("%1 ms with a budget of %2 ms").arg(elapsed).arg(budget.count())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
    }

    void cleanupTestCase() { server.stop(); }

    void init()
    {
        server.calls.clear();
        server.rejectCalls = 0;
        server.rejectLookups = false;
        server.rejectMember.clear();
        server.rejected = 0;
        server.rejectionTakes = std::chrono::milliseconds(0);
        server.rejectInBursts({}, std::chrono::milliseconds(0));
        server.saveAsResult = QVariant();
        server.saveAsRaises = false;
        server.saveAsWrites = "test workbook";
    }

    void callSequence_data() { addExportCases(); }

    void callSequence()
    {
        QFETCH(QStringList, headers);
        QFETCH(QVariantList, rows);
        QFETCH(QStringList, rangeTexts);
        const auto model = tableModel(rows, headers.size());
        QFile::remove(fileName());
        verifyMessage(exportWithDialogs(window, *model, headers, fileName()), exportedText, window);
        const QString serverPath = QDir::toNativeSeparators(fileName());
        compareCalls(server.calls, asServerGetsThem(exportCalls(headers, rows, rangeTexts, serverPath)));
        QCOMPARE(server.aliveObjects(), 0);
        QFile written(fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("test workbook"));
    }

    // SaveAs's result and error come back through Invoke; whether it wrote the
    // file, through the file system. Either way the workbook is closed and the
    // server quit.
    void saveAsOutcome_data() { addSaveAsCases(); }

    void saveAsOutcome()
    {
        QFETCH(QVariant, result);
        QFETCH(bool, raises);
        QFETCH(bool, staleFile);
        QFETCH(QByteArray, writes);
        QFETCH(bool, saved);
        const QString path = dir.filePath(QStringLiteral("outcome.xls"));
        prepareSavePath(path, staleFile);
        server.saveAsResult = result;
        server.saveAsRaises = raises;
        server.saveAsWrites = writes;
        const auto model = tableModel(voltageRows(2), 4);
        verifyMessage(exportWithDialogs(window, *model, voltageHeaders(), path), saved ? exportedText : failedText,
                      window, staleFile ? 3 : 2);
        QVERIFY(server.calls.size() >= 3);
        const auto last = server.calls.mid(server.calls.size() - 3);
        QCOMPARE(last.at(0).member, QStringLiteral("SaveAs"));
        QCOMPARE(last.at(1).member, QStringLiteral("Close"));
        QCOMPARE(last.at(2).member, QStringLiteral("Quit"));
        QCOMPARE(server.aliveObjects(), 0);
    }

    // A busy server rejects calls for a while; each one is made again until it
    // is taken, and the export does exactly what it does with a free server.
    void busyServer_data()
    {
        QTest::addColumn<int>("rejection");
        QTest::addColumn<bool>("lookups");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("count");
        for (const auto &code : {std::make_pair("call rejected", RPC_E_CALL_REJECTED),
                                 std::make_pair("retry later", RPC_E_SERVERCALL_RETRYLATER)}) {
            QTest::addRow("%s, Invoke", code.first) << int(code.second) << false << QString() << 3;
            QTest::addRow("%s, every call", code.first) << int(code.second) << true << QString() << 7;
            // Busy after the data went in, as Excel may be while it takes it.
            QTest::addRow("%s, SaveAs", code.first) << int(code.second) << false << QStringLiteral("SaveAs") << 4;
        }
    }

    void busyServer()
    {
        QFETCH(int, rejection);
        QFETCH(bool, lookups);
        QFETCH(QString, member);
        QFETCH(int, count);
        server.rejection = HRESULT(rejection);
        server.rejectLookups = lookups;
        server.rejectMember = member;
        server.rejectCalls = count;
        const QVariantList rows = resistanceRows(3);
        const auto model = tableModel(rows, 6);
        QFile::remove(fileName());
        verifyMessage(exportWithDialogs(window, *model, resistanceHeaders(), fileName()), exportedText, window);
        QCOMPARE(server.rejected, count);
        compareCalls(server.calls,
                     asServerGetsThem(exportCalls(resistanceHeaders(), rows, {"B2:B4", "C2:F4", "A2:F4"},
                                                  QDir::toNativeSeparators(fileName()))));
        QCOMPARE(server.aliveObjects(), 0);
    }

    // A server that stays busy far longer than the budget (100 rejections,
    // ten seconds of pauses; not for ever, which would keep a broken budget
    // waiting for ever): the export waits for it no longer than its budget
    // in all, however many calls are rejected, then reports failure.
    void serverStaysBusy_data()
    {
        QTest::addColumn<int>("rejection");
        QTest::newRow("call rejected") << int(RPC_E_CALL_REJECTED);
        QTest::newRow("retry later") << int(RPC_E_SERVERCALL_RETRYLATER);
    }

    void serverStaysBusy()
    {
        QFETCH(int, rejection);
        server.rejection = HRESULT(rejection);
        server.rejectLookups = true;
        server.rejectCalls = 100;
        // It waits out the budget once, not once a call: the export makes
        // several calls, each of which would take the whole budget again.
        verifyExportGivesUpAfter(std::chrono::milliseconds(2000), ComRetryBudget::defaultPause);
        QCOMPARE(server.calls.size(), 1); // the application's creation alone
        QVERIFY(server.rejected > 1);
        QVERIFY(server.rejectCalls > 0); // still busy when the export gave up
    }

    // A server busy in bursts, each rejection taking a while, for more than
    // the budget in all: on the chain of objects the export asks for
    // (Workbooks, Sheets, Range: 2.4 s), or on each of the sibling Range
    // objects of the sheet (nine of them, 3.6 s). The rejected calls' own time
    // counts against the budget as well as the pauses, and every object the
    // export gets draws on the one budget, so the export gives up once 2 s are
    // spent in all, also when it makes the calls again at once.
    void busyInBursts_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<int>("length");
        QTest::addColumn<TestExcelServer::Bursts>("per");
        QTest::addColumn<int>("pause");
        const QStringList chain{"Workbooks", "Sheets", "Range"};
        QTest::newRow("chain, pause 100 ms") << chain << 800 << TestExcelServer::Bursts::Server << 100;
        QTest::newRow("chain, no pause") << chain << 800 << TestExcelServer::Bursts::Server << 0;
        QTest::newRow("sibling ranges")
            << QStringList{"Value", "NumberFormat"} << 400 << TestExcelServer::Bursts::EachObject << 100;
    }

    void busyInBursts()
    {
        QFETCH(QStringList, members);
        QFETCH(int, length);
        QFETCH(TestExcelServer::Bursts, per);
        QFETCH(int, pause);
        server.rejectionTakes = std::chrono::milliseconds(50);
        server.rejectInBursts(members, std::chrono::milliseconds(length), per);
        verifyExportGivesUpAfter(std::chrono::milliseconds(2000), std::chrono::milliseconds(pause));
    }

    // The program's own client waits for a busy Excel half a minute in all.
    void programsBudget()
    {
        const std::unique_ptr<IAutomationObject> object = createPlatformAutomationObject();
        const auto *client = dynamic_cast<const ComAutomationObject *>(object.get());
        QVERIFY(client);
        QCOMPARE(qint64(client->retryBudget().count()), qint64(30000));
    }

    // With no server under the ProgID the user learns that Excel is missing.
    void noServerReportsExcelMissing()
    {
        server.stop();
        const auto model = tableModel(resistanceRows(1), 6);
        QFile::remove(fileName());
        verifyMessage(exportWithDialogs(window, *model, resistanceHeaders(), fileName()), notInstalledText, window);
        QVERIFY(server.calls.isEmpty());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
    }
};

QTEST_MAIN(TestComExport)
#include "tst_comexport.moc"
