// Soak: the simulated instrument with the whole simulated world sped up,
// infinite() on, readings through the whole chain (bridge plug-in, meter
// plug-in, main window, record tables, charts), at two rates side by side:
//
//   sustained  a rate the program keeps up with: nothing may be dropped at
//              the bridge and nothing lost between decoding and the tables;
//   overload   two hundred times that: the bridge's bounded receive buffer
//              drops what the program cannot take, memory per reading stays
//              that of the program's own records and recording goes on.
//
// For each: readings the instrument offered, bytes (and about how many
// readings) the bridge dropped, readings decoded from what crossed the bridge,
// readings recorded; memory per recorded reading; the process's peak memory;
// the event loop's longest timer gap near the start and at the end; the
// readings recorded a second in each fifth of the run, which must not fall
// as the tables grow; the recording journal's bytes per reading and disk
// flushes a second. The overload runs once more without the journal (every
// journal of the folder held, as by other programs): its rate with the
// journal must be at least 90 % of that.
//
// Usage: soak [readings [overload readings [sustained scale [overload
// scale]]]] (default 1000000, 1000000, 500, 100000): runs each rate in a
// process of its own and prints the table (overload readings 0: the
// sustained rate alone); exit status 1 when a target is missed. A slower
// machine, or Wine, sustains a lower rate. soak --run NAME SCALE READINGS
// [--without-journal] runs one rate.
#include "soakprobe.h"
#include "journal/journalfile.h"
#include "journal/recordingjournal.h"
#include "platform/platformnames.h"
#include "platform/recordingheap.h"
#include "widget.h"

#include <imydmm.h>
#include <simcontrol.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableView>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#include <psapi.h>
#endif

namespace {

// The instrument sends a reading every 500 ms of its clock: the time scale
// times two readings a second of real time. The whole chain records about
// 44 000 a second on a busy 15-core machine when offered more: 1000 a
// second leaves it room, 200 000 overloads it.
constexpr double SustainedScale = 500.0;
constexpr double OverloadScale = 100000.0;
// The window sizes for the latency near the start and at the end.
constexpr qint64 Window = 20000;
// The run is split into this many equal parts of its readings, each with its
// own recording rate; the last part's rate must be at least MinRateKept of
// the first's.
constexpr int Parts = 5;
constexpr double MinRateKept = 0.9;
// The overload's rate with the journal against without, at least.
constexpr double MinRateWithJournal = 0.9;
// A frame of the link protocol carrying a reading.
constexpr int ReadingFrameBytes = 59;

struct Memory
{
    qint64 resident = 0; // now
    qint64 peak = 0;     // the process's highest so far
};

Memory memory()
{
    Memory m;
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        m.resident = qint64(counters.WorkingSetSize);
        m.peak = qint64(std::max(counters.PeakWorkingSetSize, counters.PeakPagefileUsage));
    }
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2 && fields[0] == "VmRSS:")
                m.resident = fields[1].toLongLong() * 1024;
            else if (fields.size() >= 2 && fields[0] == "VmHWM:")
                m.peak = fields[1].toLongLong() * 1024;
        }
    }
#endif
    return m;
}

// The process's CPU time so far, all threads, in microseconds: beside the
// rate, which a machine busy with other work lowers, the work per reading.
qint64 cpuMicroseconds()
{
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    const auto micro = [](const FILETIME &t) {
        return qint64((quint64(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10);
    };
    return micro(kernel) + micro(user);
#else
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
#endif
}

QString appFile(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

QObject *pluginRoot(const char *name)
{
    return QPluginLoader(appFile(QStringLiteral("Lib/" MV_MODULE_PREFIX) + QLatin1String(name)
                                 + QStringLiteral(MV_MODULE_SUFFIX)))
        .instance();
}

class Soak : public QObject
{
public:
    Soak(Widget &window, QString name, double scale, qint64 target)
        : window(window)
        , name(std::move(name))
        , scale(scale)
        , target(target)
    {
    }

    bool start()
    {
        vendor.setFileName(appFile(Platform::vendorLibraryFileName()));
        auto setTimeScale = reinterpret_cast<decltype(&SimCtl_SetTimeScale)>(vendor.resolve("SimCtl_SetTimeScale"));
        sentReadings = reinterpret_cast<decltype(&SimCtl_SentReadings)>(vendor.resolve("SimCtl_SentReadings"));
        droppedBytes = reinterpret_cast<decltype(&SimCtl_DroppedBytes)>(vendor.resolve("SimCtl_DroppedBytes"));
        bridge = pluginRoot("UartBridge");
        auto *settings = qobject_cast<IMyDmm *>(pluginRoot("meter"));
        auto *connectAction = window.findChild<QAction *>(QStringLiteral("actionConnect"));
        if (!setTimeScale || !sentReadings || !droppedBytes || !bridge || !settings || !connectAction
            || !connectAction->isEnabled()) {
            std::fprintf(stderr, "soak: the staged layout is incomplete\n");
            return false;
        }
        settings->setInfinite(true);
        settings->setSkipRepeat(false);
        settings->setSampleRate(0);
        connect(bridge, SIGNAL(read(QByteArray)), &probe, SLOT(slotBytes(QByteArray)));
        setTimeScale(scale);
        connectAction->trigger();

        // Reads as fast as the event loop turns, besides the read thread's
        // own ten requests a second.
        connect(&pump, &QTimer::timeout, this, [this]() {
            QMetaObject::invokeMethod(bridge, "readData", Qt::DirectConnection);
            step();
        });
        pump.start(0);
        clock.start();
        return true;
    }

private:
    qint64 recorded() const
    {
        qint64 n = 0;
        for (const char *view : {"tv", "tvVolt"})
            n += window.findChild<QTableView *>(QLatin1String(view))->model()->rowCount();
        return n;
    }

    void step()
    {
        const qint64 n = recorded();
        // A part starts with its first reading: the first part's clock starts
        // at the first recorded reading, not at Connect.
        while (partStarts.size() < Parts && n > partStarts.size() * target / Parts)
            partStarts.append({clock.elapsed(), n, cpuMicroseconds()});
        if (phase == 0 && n >= Window / 5) {
            // Start-up is over: memory and latency are taken from here.
            startRecorded = n;
            startBytes = memory().resident;
            probe.restartWindow();
            phase = 1;
        } else if (phase == 1 && n >= startRecorded + Window) {
            startLatency = probe.longestGap();
            phase = 2;
        } else if (phase == 2 && n >= target - Window) {
            probe.restartWindow();
            phase = 3;
        } else if (phase == 3 && n >= target) {
            finish(n);
        }
        if (n >= nextReport) {
            std::fprintf(stderr, "soak %s: %8lld recorded, %6.1f MiB resident, %5.1f s\n", qPrintable(name), n,
                         double(memory().resident) / (1 << 20), double(clock.elapsed()) / 1000);
            nextReport += target / 5;
        }
    }

    void finish(qint64 n)
    {
        pump.stop();
        const qint64 endLatency = probe.longestGap();
        const Memory end = memory();
        window.findChild<QAction *>(QStringLiteral("actionDisconnect"))->trigger();
        // What the last poll delivered is recorded by now; nothing more comes.
        const double perReading = double(end.resident - startBytes) / double(n - startRecorded);
        const auto *journal = window.findChild<RecordingJournal *>();
        const qint64 journalBytes = journal->path().isEmpty() ? 0 : QFileInfo(journal->path()).size();
        partStarts.append({clock.elapsed(), n, cpuMicroseconds()});
        const double rate = double(n - partStarts.first().recorded) * 1000.0
                            / double(std::max<qint64>(partStarts.last().ms - partStarts.first().ms, 1));
        QStringList rates;
        QStringList cpu;
        for (int k = 0; k < Parts; ++k) {
            const Mark &from = partStarts.at(k);
            const Mark &to = partStarts.at(k + 1);
            const qint64 readings = std::max<qint64>(to.recorded - from.recorded, 1);
            rates << QString::number(double(readings) * 1000.0 / double(std::max<qint64>(to.ms - from.ms, 1)), 'f', 0);
            cpu << QString::number(double(to.cpu - from.cpu) / double(readings), 'f', 1);
        }
        std::printf("soak-result name=%s scale=%.0f offered=%lld dropped-bytes=%lld decoded=%lld recorded=%lld "
                    "bytes-per-reading=%.0f peak=%lld start-gap=%lld end-gap=%lld seconds=%.1f rates=%s cpu=%s "
                    "rate=%.0f journal-bytes=%lld flushes=%d\n",
                    qPrintable(name), scale, qint64(sentReadings(0)), qint64(droppedBytes(0)),
                    probe.readingsOnTheWire(), recorded(), perReading, end.peak, startLatency, endLatency,
                    double(clock.elapsed()) / 1000, qPrintable(rates.join(QLatin1Char(','))),
                    qPrintable(cpu.join(QLatin1Char(','))), rate, journalBytes, journal->syncCount());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    Widget &window;
    const QString name;
    const double scale;
    const qint64 target;
    QLibrary vendor;
    decltype(&SimCtl_SentReadings) sentReadings = nullptr;
    decltype(&SimCtl_DroppedBytes) droppedBytes = nullptr;
    QObject *bridge = nullptr;
    SoakProbe probe;
    QTimer pump;
    QElapsedTimer clock;
    int phase = 0;
    qint64 startRecorded = 0;
    qint64 startBytes = 0;
    qint64 startLatency = 0;
    qint64 nextReport = 0;
    struct Mark
    {
        qint64 ms;       // since the start
        qint64 recorded; // readings in the tables then
        qint64 cpu;      // the process's CPU time then, microseconds
    };
    QVector<Mark> partStarts; // where each part began, and the end
};

int runOne(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFile::remove(appFile(QStringLiteral("options.xml")));
    // Without the journal: every journal of the folder held (those another
    // run holds already are held too), so the window records with none, as
    // when other programs hold them all.
    std::vector<std::unique_ptr<JournalFile>> held;
    if (argc == 6) {
        for (int number = 1; number <= RecordingJournal::MaxPrograms; ++number) {
            held.push_back(std::make_unique<JournalFile>());
            held.back()->open(RecordingJournal::pathOf(QCoreApplication::applicationDirPath(), number));
        }
    }
    const auto release = qScopeGuard([&held] {
        for (auto &file : held)
            file->remove();
    });
    Widget window;
    // The status bar that says there is no journal would make the tables
    // smaller than in the run with it.
    if (auto *bar = window.findChild<QStatusBar *>())
        bar->hide();
    std::printf("soak-started\n");
    std::fflush(stdout);
    window.show();
    Soak soak(window, QString::fromLatin1(argv[2]), QByteArray(argv[3]).toDouble(), QByteArray(argv[4]).toLongLong());
    if (!soak.start())
        return 2;
    return app.exec();
}

using Result = QMap<QString, QString>;

// A figure of each part of a run (key "rates" or "cpu"), oldest first.
QVector<double> partFigures(const Result &r, const char *key)
{
    QVector<double> figures;
    for (const QString &figure : r.value(QLatin1String(key)).split(QLatin1Char(','), Qt::SkipEmptyParts))
        figures << figure.toDouble();
    return figures;
}

QVector<double> partRates(const Result &r)
{
    return partFigures(r, "rates");
}

// A run in a child process of its own, started by start() and read by
// finish().
class ChildRun
{
public:
    ChildRun(const QString &name, double scale, qint64 readings, bool withJournal = true)
    {
        arguments = QStringList{QStringLiteral("--run"), name, QString::number(scale, 'f', 0), QString::number(readings)};
        if (!withJournal)
            arguments << QStringLiteral("--without-journal");
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    // Returns once the run's window has taken its journal (or found none).
    bool start()
    {
        child.start(QCoreApplication::applicationFilePath(), arguments);
        while (!output.contains("soak-started")) {
            if (!child.waitForReadyRead(-1))
                return false;
            output += child.readAllStandardOutput();
        }
        return true;
    }

    bool finish(Result *result)
    {
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return false;
        output += child.readAllStandardOutput();
        for (const QByteArray &line : output.split('\n')) {
            if (!line.startsWith("soak-result "))
                continue;
            for (const QByteArray &field : line.mid(12).trimmed().split(' ')) {
                const QString text = QString::fromLatin1(field);
                result->insert(text.section(QLatin1Char('='), 0, 0), text.section(QLatin1Char('='), 1));
            }
            return true;
        }
        return false;
    }

private:
    QStringList arguments;
    QProcess child;
    QByteArray output;
};

bool runChild(const QString &name, double scale, qint64 readings, Result *result)
{
    ChildRun run(name, scale, readings);
    return run.start() && run.finish(result);
}

// The overload with the journal and, beside it at the same time (so that
// both meet the same load of the machine), without: the run without takes
// every journal the first left free. Under Wine every process of a prefix
// goes through the one wineserver, which slows two runs side by side
// unevenly: there the run without comes first, then the one with.
bool runOverloads(double scale, qint64 readings, Result *with, Result *without)
{
    ChildRun first(QStringLiteral("overload"), scale, readings);
    ChildRun second(QStringLiteral("without-journal"), scale, readings, false);
#ifdef Q_OS_WIN
    return second.start() && second.finish(without) && first.start() && first.finish(with);
#else
    return first.start() && second.start() && first.finish(with) && second.finish(without);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program does.
    Platform::prepareRecordingHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if ((argc == 5 || argc == 6) && qstrcmp(argv[1], "--run") == 0)
        return runOne(argc, argv);

    QCoreApplication app(argc, argv);
    const qint64 sustained = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const qint64 overload = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1000000;
    const double sustainedScale = argc > 3 ? QByteArray(argv[3]).toDouble() : SustainedScale;
    const double overloadScale = argc > 4 ? QByteArray(argv[4]).toDouble() : OverloadScale;
    Result rates[2];
    Result withoutJournal;
    if (!(sustainedScale > 0) || !(overloadScale > 0)
        || !runChild(QStringLiteral("sustained"), sustainedScale, sustained, &rates[0])
        || (overload > 0 && !runOverloads(overloadScale, overload, &rates[1], &withoutJournal))) {
        std::fprintf(stderr, "soak: a run did not finish\n");
        return 2;
    }
    if (overload == 0) // the sustained figures stand for both columns' checks
        rates[1] = rates[0];

    auto number = [](const Result &r, const char *key) { return r.value(QLatin1String(key)).toLongLong(); };
    // Without an overload run, its column would only repeat the sustained one.
    auto row = [&](const char *label, const QString &a, const QString &b) {
        if (overload > 0)
            std::printf("%-40s %16s %16s\n", label, qPrintable(a), qPrintable(b));
        else
            std::printf("%-40s %16s\n", label, qPrintable(a));
    };
    auto both = [&](const char *label, const std::function<QString(const Result &)> &cell) {
        row(label, cell(rates[0]), cell(rates[1]));
    };
    std::printf("soak: %s, the bridge's receive buffer %d bytes times the time scale\n",
                QSysInfo::prettyProductName().toLatin1().constData(), SIM_RECEIVE_FIFO);
    row("", QStringLiteral("sustained"), QStringLiteral("overload"));
    both("readings offered per second", [&](const Result &r) {
        return QString::number(2 * r.value(QStringLiteral("scale")).toDouble(), 'f', 0);
    });
    both("readings offered by the instrument", [&](const Result &r) { return QString::number(number(r, "offered")); });
    both("bytes dropped at the bridge", [&](const Result &r) { return QString::number(number(r, "dropped-bytes")); });
    both("  about that many readings", [&](const Result &r) {
        return QString::number(number(r, "dropped-bytes") / ReadingFrameBytes);
    });
    both("readings decoded", [&](const Result &r) { return QString::number(number(r, "decoded")); });
    // The rest: spoilt by the line's noise, cut by an overflow, or still in
    // the bridge's buffer when the run ended.
    both("  offered, neither dropped nor decoded", [&](const Result &r) {
        return QString::number(number(r, "offered") - number(r, "dropped-bytes") / ReadingFrameBytes - number(r, "decoded"));
    });
    both("readings recorded", [&](const Result &r) { return QString::number(number(r, "recorded")); });
    both("lost between decoding and the tables", [&](const Result &r) {
        return QString::number(number(r, "decoded") - number(r, "recorded"));
    });
    both("memory per recorded reading (bytes)", [&](const Result &r) { return r.value(QStringLiteral("bytes-per-reading")); });
    both("process peak (MiB)", [&](const Result &r) {
        return QString::number(double(number(r, "peak")) / (1 << 20), 'f', 1);
    });
    both("longest event-loop gap, start (ms)", [&](const Result &r) { return r.value(QStringLiteral("start-gap")); });
    both("longest event-loop gap, end (ms)", [&](const Result &r) { return r.value(QStringLiteral("end-gap")); });
    both("run time (s)", [&](const Result &r) { return r.value(QStringLiteral("seconds")); });
    for (int k = 0; k < Parts; ++k) {
        const QByteArray label = QStringLiteral("recorded a second, part %1 of %2").arg(k + 1).arg(Parts).toLatin1();
        both(label.constData(), [&](const Result &r) { return QString::number(partRates(r).value(k), 'f', 0); });
    }
    for (int k = 0; k < Parts; ++k) {
        const QByteArray label = QStringLiteral("CPU time per reading, part %1 (us)").arg(k + 1).toLatin1();
        both(label.constData(), [&](const Result &r) { return QString::number(partFigures(r, "cpu").value(k), 'f', 1); });
    }
    both("  last part's rate against the first's", [&](const Result &r) {
        const QVector<double> rates = partRates(r);
        return QString::number(rates.isEmpty() ? 0.0 : rates.last() / rates.first(), 'f', 2);
    });
    both("journal bytes per recorded reading", [&](const Result &r) {
        return QString::number(double(number(r, "journal-bytes")) / double(std::max<qint64>(number(r, "recorded"), 1)), 'f', 1);
    });
    both("journal flushes to the disk a second", [&](const Result &r) {
        return QString::number(double(number(r, "flushes")) / std::max(r.value(QStringLiteral("seconds")).toDouble(), 0.1), 'f', 2);
    });
    // The overload without the journal.
    const double journalRatio = overload > 0 ? double(number(rates[1], "rate")) / double(std::max<qint64>(number(withoutJournal, "rate"), 1)) : 1.0;
    if (overload > 0) {
        std::printf("%-40s %16lld\n", "overload without the journal: recorded/s", number(withoutJournal, "rate"));
        std::printf("%-40s %16lld\n", "overload with the journal: recorded/s", number(rates[1], "rate"));
        std::printf("%-40s %16.2f\n", "  with against without (target >= 0.90)", journalRatio);
    }

    // The sustained rate: nothing dropped, nothing lost. Both: memory that
    // is the records' own, latency that does not grow.
    bool ok = number(rates[0], "dropped-bytes") == 0 && number(rates[0], "decoded") == number(rates[0], "recorded")
        && number(rates[1], "decoded") == number(rates[1], "recorded") && number(rates[1], "recorded") >= overload;
    for (const Result &r : rates) {
        ok = ok && r.value(QStringLiteral("bytes-per-reading")).toDouble() <= 1536.0
            && number(r, "end-gap") <= 2 * std::max<qint64>(number(r, "start-gap"), 10)
            && number(r, "peak") < (qint64(1) << 30);
        const QVector<double> rates = partRates(r);
        ok = ok && rates.size() == Parts && rates.last() >= MinRateKept * rates.first();
    }
    ok = ok && journalRatio >= MinRateWithJournal;
    std::printf("soak: targets %s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
