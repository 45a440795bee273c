// Soak: the simulated instrument at a high time scale, infinite() on, one
// million readings through the whole chain (bridge plug-in, meter plug-in,
// main window, record table, chart). Prints the recorded count against the
// readings that crossed the bridge, the memory per recorded reading and the
// event loop's longest timer gap near the start and at the end.
//
// Usage: soak [readings] (default 1000000). Exit status 1 when a target is
// missed: a reading lost, more than 1.5 KiB per reading, or the latency at
// the end more than twice that at the start.
#include "soakprobe.h"
#include "widget.h"

#include <imydmm.h>
#include <simcontrol.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QPluginLoader>
#include <QTableView>
#include <QTimer>

#include <cstdio>

namespace {

// Sim clock speed: the instrument sends a reading every 500 ms of its clock,
// so this gives 20 000 readings a second of real time.
constexpr double TimeScale = 10000.0;
// The window sizes for the latency near the start and at the end.
constexpr qint64 Window = 50000;

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

QObject *pluginRoot(const QString &file)
{
    return QPluginLoader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/") + file).instance();
}

class Soak : public QObject
{
public:
    Soak(Widget &window, qint64 target)
        : window(window)
        , target(target)
    {
    }

    bool start()
    {
        const QString appDir = QCoreApplication::applicationDirPath();
        QLibrary vendor(appDir + QStringLiteral("/libSLABHIDtoUART.so"));
        auto setTimeScale = reinterpret_cast<decltype(&SimCtl_SetTimeScale)>(vendor.resolve("SimCtl_SetTimeScale"));
        bridge = pluginRoot(QStringLiteral("libUartBridge.so"));
        auto *settings = qobject_cast<IMyDmm *>(pluginRoot(QStringLiteral("libmeter.so")));
        auto *connectAction = window.findChild<QAction *>(QStringLiteral("actionConnect"));
        if (!setTimeScale || !bridge || !settings || !connectAction || !connectAction->isEnabled()) {
            std::fprintf(stderr, "soak: the staged layout is incomplete\n");
            return false;
        }
        settings->setInfinite(true);
        settings->setSkipRepeat(false);
        settings->setSampleRate(0);
        connect(bridge, SIGNAL(read(QByteArray)), &probe, SLOT(slotBytes(QByteArray)));
        setTimeScale(TimeScale);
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
        if (phase == 0 && n >= Window / 5) {
            // Start-up is over: memory and latency are taken from here.
            startRecorded = n;
            startBytes = residentBytes();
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
            std::printf("soak: %8lld recorded, %6.1f MiB resident, %5.1f s\n", n,
                        double(residentBytes()) / (1 << 20), double(clock.elapsed()) / 1000);
            std::fflush(stdout);
            nextReport += target / 10;
        }
    }

    void finish(qint64 n)
    {
        pump.stop();
        const qint64 endLatency = probe.longestGap();
        const qint64 endBytes = residentBytes();
        window.findChild<QAction *>(QStringLiteral("actionDisconnect"))->trigger();
        // What the last poll delivered is recorded by now; nothing more comes.
        const qint64 wire = probe.readingsOnTheWire();
        const qint64 finalCount = recorded();
        const double perReading = double(endBytes - startBytes) / double(n - startRecorded);
        std::printf("soak: readings on the wire %lld, recorded %lld, lost %lld\n", wire, finalCount,
                    wire - finalCount);
        std::printf("soak: memory per recorded reading %.0f bytes (%.2f KiB)\n", perReading, perReading / 1024);
        std::printf("soak: longest event-loop gap: %lld ms at the start, %lld ms at the end\n", startLatency,
                    endLatency);
        std::printf("soak: %.1f s for %lld readings\n", double(clock.elapsed()) / 1000, finalCount);
        const bool ok = wire == finalCount && perReading <= 1536.0
            && endLatency <= 2 * std::max<qint64>(startLatency, 10);
        std::printf("soak: targets %s\n", ok ? "met" : "MISSED");
        QCoreApplication::exit(ok ? 0 : 1);
    }

    Widget &window;
    const qint64 target;
    QObject *bridge = nullptr;
    SoakProbe probe;
    QTimer pump;
    QElapsedTimer clock;
    int phase = 0;
    qint64 startRecorded = 0;
    qint64 startBytes = 0;
    qint64 startLatency = 0;
    qint64 nextReport = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 target = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml"));

    Widget window;
    window.show();
    Soak soak(window, target);
    if (!soak.start())
        return 2;
    return app.exec();
}
