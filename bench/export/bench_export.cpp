// Export of 100 000 resistance records through the Linux workbook writer,
// against python3-xlsxwriter writing the same rows in the same run. Prints
// both times, their ratio, and the memory the export needs beside the model.

#include <automationfactory.h>
#include <excelexport.h>
#include <iautomationobject.h>
#include <measure/datamodel.h>

#include <dmmdata.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {
const int recordCount = 100000;

// A figure of /proc/self/status in KiB, e.g. "VmRSS" or "VmHWM".
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Lets VmHWM start again from the current resident size.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

DmmData *record(int i)
{
    auto *data = new DmmData;
    data->setMode(0);
    data->setSource(i % 10 == 0 ? 0 : 1);
    const QDateTime time = QDateTime(QDate(2026, 5, 6), QTime(7, 0)).addSecs(i);
    data->setTimestamp(time);
    data->setMeterDateTime(time);
    data->setValueText(QString::number(1 + (i % 9000) / 100.0, 'f', 2));
    data->setUnitPrefix(i % 3 == 0 ? QStringLiteral("G") : QStringLiteral("M"));
    data->setOutputVoltage(500 + i % 20);
    return data;
}

void writeRows(const DataModel &model, const QStringList &headers, const QString &fileName)
{
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << headers.join(QLatin1Char('\t')) << '\n';
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells.append(model.index(r, c).data().toString());
        out << cells.join(QLatin1Char('\t')) << '\n';
    }
}

// Passes every call to the platform's object and measures the workbook write
// itself: the time SaveAs takes and the resident growth while it runs.
class MeasuredAutomation : public IAutomationObject
{
public:
    explicit MeasuredAutomation(std::unique_ptr<IAutomationObject> inner)
        : inner(std::move(inner))
    {
    }

    static double saveSeconds;
    static long saveGrowthKiB;
    static long peakBeforeSaveKiB;

    bool setControl(const QString &name) override { return inner->setControl(name); }
    bool setProperty(const char *name, const QVariant &value) override { return inner->setProperty(name, value); }
    QVariant dynamicCall(const char *member, const QVariantList &args, bool *ok) override
    {
        if (!QByteArray(member).startsWith("SaveAs"))
            return inner->dynamicCall(member, args, ok);
        peakBeforeSaveKiB = statusKiB("VmHWM");
        resetPeak();
        const long before = statusKiB("VmRSS");
        QElapsedTimer timer;
        timer.start();
        const QVariant result = inner->dynamicCall(member, args, ok);
        saveSeconds = timer.nsecsElapsed() / 1e9;
        saveGrowthKiB = statusKiB("VmHWM") - before;
        return result;
    }
    std::unique_ptr<IAutomationObject> querySubObject(const char *member, const QVariantList &args) override
    {
        std::unique_ptr<IAutomationObject> sub = inner->querySubObject(member, args);
        return sub ? std::make_unique<MeasuredAutomation>(std::move(sub)) : nullptr;
    }

private:
    std::unique_ptr<IAutomationObject> inner;
};

double MeasuredAutomation::saveSeconds = 0;
long MeasuredAutomation::saveGrowthKiB = 0;
long MeasuredAutomation::peakBeforeSaveKiB = 0;

double mib(long kib)
{
    return kib / 1024.0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList headers{QStringLiteral("No."), QStringLiteral("Time"), QStringLiteral("Value"),
                              QStringLiteral("Unit"), QStringLiteral("Voltage"), QStringLiteral("Type")};

    const long before = statusKiB("VmRSS");
    DataModel model;
    for (int i = 0; i < recordCount; ++i)
        model.appendRecord(record(i));
    const long withModel = statusKiB("VmRSS");

    setAutomationFactory([] { return std::make_unique<MeasuredAutomation>(createPlatformAutomationObject()); });
    const bool peakReset = resetPeak();
    const QString ours = dir.filePath(QStringLiteral("ours.xls"));
    QElapsedTimer timer;
    timer.start();
    ExcelExport::Outcome outcome;
    {
        ExcelExport excel;
        outcome = excel.run(model, headers, ExcelExport::serverPath(ours));
    }
    const double oursSeconds = timer.nsecsElapsed() / 1e9;
    const long peak = std::max(statusKiB("VmHWM"), MeasuredAutomation::peakBeforeSaveKiB);
    if (outcome != ExcelExport::Outcome::Saved) {
        std::fprintf(stderr, "export failed\n");
        return 1;
    }

    const QString rows = dir.filePath(QStringLiteral("rows.tsv"));
    writeRows(model, headers, rows);
    QProcess peer;
    peer.start(QStringLiteral(MV_PYTHON), {QStringLiteral(MV_PEER_SCRIPT), rows, dir.filePath(QStringLiteral("peer.xlsx"))});
    if (!peer.waitForFinished(600000) || peer.exitCode() != 0) {
        std::fprintf(stderr, "python3-xlsxwriter peer failed: %s\n", peer.readAllStandardError().constData());
        return 1;
    }
    const double peerSeconds = peer.readAllStandardOutput().trimmed().toDouble();

    std::printf("export of %d resistance records\n", recordCount);
    std::printf("  ours (exportTable's run, Linux writer): %.3f s, %.1f MiB\n", oursSeconds,
                mib(QFileInfo(ours).size() / 1024));
    std::printf("    of which SaveAs, the workbook write: %.3f s\n", MeasuredAutomation::saveSeconds);
    std::printf("  python3-xlsxwriter (same rows, constant_memory): %.3f s, %.1f MiB\n", peerSeconds,
                mib(QFileInfo(dir.filePath(QStringLiteral("peer.xlsx"))).size() / 1024));
    std::printf("  ratio python/ours: %.2f (target >= 3)\n", peerSeconds / oursSeconds);
    std::printf("  model's own size (resident growth while filling): %.1f MiB\n", mib(withModel - before));
    std::printf("  resident growth during SaveAs, the workbook write: %.1f MiB%s (target: not past the model's size)\n",
                mib(MeasuredAutomation::saveGrowthKiB), peakReset ? "" : " (peak could not be reset)");
    std::printf("  peak resident growth during the whole export, the row list of all cells that the export"
                " hands to the range included: %.1f MiB\n", mib(peak - withModel));
    return 0;
}
