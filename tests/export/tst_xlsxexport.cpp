/*
 * Exports tables to real files and reads them back with other programs, so the writer is judged by
 * what those programs understand. exportModel answers the dialogs and returns the closing message;
 * runProgram then starts Python or LibreOffice on the file, and the result is compared with the
 * rows that went in. The last tests make the export fail and look at what is left in the folder.
 * No recorder or factory is installed here, unlike in the tests of the call sequence.
 */
#include "exportexpectations.h"
#include "exportfixtures.h"
#include "modalscript.h"

#include <exporttable.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace ExportExpectations;
using namespace ExportFixtures;

namespace {
const QString dateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Runs a program to its end and gives its standard output.
QByteArray runProgram(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    // waitForFinished is false both when the program does not start and when it runs longer than
    // 120000 ms, two minutes. Any failure gives an empty array, so the caller's own comparison
    // fails, and the warning tells why.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning() << program << args << process.readAllStandardError();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// Parses CSV as LibreOffice writes it: commas, optional double quotes.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    // Splitting at line ends comes first, so a field must not contain a line break. Skipping empty
    // parts drops the piece after the last line end.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields;
        QString field;
        bool quoted = false;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // Inside quotes a doubled quote stands for one, and ++i steps over the second: "a""b"
            // gives a"b. This must be tested before the single quote, which would end the quoted
            // part.
            if (quoted && c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                field += line.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (c == QLatin1Char(',') && !quoted)
                fields.append(std::exchange(field, QString()));
            else if (c != QLatin1Char('\r'))
                field += c;
        }
        // No comma follows the last field, so it is added here; "a," gives "a" and an empty field.
        fields.append(field);
        rows.append(fields);
    }
    return rows;
}
} // namespace

// The Linux workbook writer end to end: exportTable writes a real workbook
// that openpyxl and LibreOffice read back, and fails cleanly where it cannot.
class TestXlsxExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QWidget window;

    // Exports through the dialogs and gives the closing message; overwriting
    // an existing file is confirmed.
    QString exportModel(const QVariantList &rows, const QStringList &headers, const QString &fileName)
    {
        const auto model = tableModel(rows, headers.size());
        const QList<ModalSeen> seen = exportWithDialogs(window, *model, headers, fileName);
        // A question about overwriting comes before the closing message, so the last dialog seen
        // is the message in both cases.
        return seen.isEmpty() ? QString() : seen.last().text;
    }

    // Files in the folder besides the ones named.
    QStringList strayFiles(const QString &folder, const QStringList &expected)
    {
        // Hidden files are listed too, so that a leftover temporary file with a leading dot is
        // found.
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString &name : expected)
            files.removeAll(name);
        return files;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // The dialog offers the format written, and a name typed without a
    // suffix gets it, so that the workbook opens by its name.
    void bareNameBecomesAnXlsxWorkbook()
    {
        QTemporaryDir folder;
        const auto model = tableModel(resistanceRows(2), resistanceHeaders().size());
        ModalScript script({ModalScript::chooseFile(folder.filePath(QStringLiteral("book"))), ModalScript::press()});
        exportTable(&window, model.get(), resistanceHeaders());
        QCOMPARE(script.seen.size(), 2);
        QCOMPARE(script.seen.first().text, QStringLiteral("Excel File(*.xlsx)"));
        QCOMPARE(script.seen.last().text, exportedText);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("book.xlsx")});
        // Two data rows below the header make the highest used row 3.
        const QString check = QStringLiteral("import openpyxl, sys; print(openpyxl.load_workbook(sys.argv[1]).worksheets[0].max_row)");
        QCOMPARE(runProgram(QStringLiteral(MV_PYTHON), {"-c", check, folder.filePath(QStringLiteral("book.xlsx"))}).trimmed(),
                 QByteArray("3"));
    }

    void openpyxlReadsTheWorkbook_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QVariantList>("rows");
        QTest::newRow("three resistance rows") << resistanceHeaders() << resistanceRows(3);
        QTest::newRow("three voltage rows") << voltageHeaders() << voltageRows(3);
        // With no rows the loop over the data does not run; the header row alone must still make a
        // valid workbook.
        QTest::newRow("empty table") << resistanceHeaders() << QVariantList();
    }

    void openpyxlReadsTheWorkbook()
    {
        QFETCH(QStringList, headers);
        QFETCH(QVariantList, rows);
        QTemporaryDir folder;
        // A name that already has a suffix keeps it: the file must be "book.xls", with no
        // "book.xlsx" beside it.
        const QString fileName = folder.filePath(QStringLiteral("book.xls"));
        QCOMPARE(exportModel(rows, headers, fileName), exportedText);
        QCOMPARE(strayFiles(folder.path(), {QStringLiteral("book.xls")}), QStringList());

        // The script prints a JSON object with "sheets" and "rows"; a cell is a list of its kind,
        // its value and, where checked, its number format. If the script fails, the JSON is empty
        // and the sheet count below is 0 instead of 1.
        const QByteArray json = runProgram(QStringLiteral(MV_PYTHON), {QStringLiteral(MV_READBACK_SCRIPT), fileName});
        const QJsonObject book = QJsonDocument::fromJson(json).object();
        QCOMPARE(book.value("sheets").toArray().size(), 1);
        const QJsonArray sheet = book.value("rows").toArray();
        QCOMPARE(sheet.size(), rows.size() + 1);

        const QJsonArray headerRow = sheet.at(0).toArray();
        QCOMPARE(headerRow.size(), headers.size());
        for (int c = 0; c < headers.size(); ++c) {
            QCOMPARE(headerRow.at(c).toArray().at(0).toString(), QStringLiteral("s"));
            QCOMPARE(headerRow.at(c).toArray().at(1).toString(), headers.at(c));
        }
        for (int r = 0; r < rows.size(); ++r) {
            const QVariantList expected = rows.at(r).toList();
            const QJsonArray row = sheet.at(r + 1).toArray();
            QCOMPARE(row.size(), expected.size());
            const QJsonArray number = row.at(0).toArray();
            QCOMPARE(number.at(0).toString(), QStringLiteral("n"));
            // The row number is widened to qlonglong so that it is compared as a whole number with
            // the value read from JSON.
            QCOMPARE(number.at(1).toVariant(), QVariant(qlonglong(expected.at(0).toInt())));
            const QJsonArray time = row.at(1).toArray();
            QCOMPARE(time.at(0).toString(), QStringLiteral("d"));
            QCOMPARE(time.at(1).toString(), expected.at(1).toString());
            QCOMPARE(time.at(2).toString(), dateFormat);
            // From the third column on, cells must be texts in the "@" format even where they look
            // like numbers; otherwise a value such as "0012.50" would lose its zeros.
            for (int c = 2; c < expected.size(); ++c) {
                const QJsonArray text = row.at(c).toArray();
                QCOMPARE(text.at(0).toString(), QStringLiteral("s"));
                QCOMPARE(text.at(1).toString(), expected.at(c).toString());
                QCOMPARE(text.at(2).toString(), QStringLiteral("@"));
            }
        }
    }

    // Texts such as "0012.50" come back unchanged only if they were stored
    // as texts; the dates come back in their number format.
    void libreOfficeReadsTheWorkbook()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("soffice (LibreOffice) is not installed: scripts/install-deps.sh test");
        const QString fileName = dir.filePath(QStringLiteral("calc.xls"));
        QCOMPARE(exportModel(resistanceRows(3), resistanceHeaders(), fileName), exportedText);

        QTemporaryDir out;
        // A profile inside the temporary folder keeps this run apart from the user's settings and
        // from a LibreOffice that is already open. The result of runProgram is not used, because a
        // failed conversion shows as a missing calc.csv below.
        runProgram(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                             QStringLiteral("-env:UserInstallation=file://%1/profile").arg(out.path()),
                             QStringLiteral("--convert-to"),
                             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"),
                             out.path(), fileName});
        QFile csv(out.filePath(QStringLiteral("calc.csv")));
        QVERIFY2(csv.open(QIODevice::ReadOnly), "LibreOffice wrote no CSV");
        QStringList table;
        for (const QStringList &row : parseCsv(QString::fromUtf8(csv.readAll())))
            table.append(row.join(QLatin1Char('|')));

        // Joining the fields with '|' makes one text per row, so a field too many or too few shows
        // up as well as a wrong value.
        QStringList expected{resistanceHeaders().join(QLatin1Char('|'))};
        for (const QVariant &row : resistanceRows(3)) {
            QStringList texts;
            for (const QVariant &cell : row.toList())
                texts.append(cell.toString());
            expected.append(texts.join(QLatin1Char('|')));
        }
        QCOMPARE(table, expected);
    }

    void unwritablePathFailsAndLeavesNoFile()
    {
        // The folder is never created, and the export must not create it either.
        const QString folder = dir.filePath(QStringLiteral("missing"));
        const QString fileName = folder + QStringLiteral("/book.xls");
        QCOMPARE(exportModel(resistanceRows(3), resistanceHeaders(), fileName), failedText);
        QVERIFY(!QFileInfo::exists(fileName));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A write that fails part way (a text longer than a cell may hold) leaves
    // the file that was there untouched and no temporary file behind.
    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("old.xls"));
        QFile old(fileName);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous contents");
        old.close();

        QVariantList rows = resistanceRows(3);
        QVariantList cells = rows.at(1).toList();
        // An Excel cell holds at most 32767 characters, so 40000 are too many. The long text sits
        // in the second data row, after a row that can be written.
        cells[2] = QString(40000, QLatin1Char('9'));
        rows[1] = cells;
        QCOMPARE(exportModel(rows, resistanceHeaders(), fileName), failedText);
        // Opening by name again reads whatever file is at that path now, so a replaced or emptied
        // file would be noticed.
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("previous contents"));
        QCOMPARE(strayFiles(folder.path(), {QStringLiteral("old.xls")}), QStringList());
    }
};

QTEST_MAIN(TestXlsxExport)
#include "tst_xlsxexport.moc"
