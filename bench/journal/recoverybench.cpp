// Recording against recovery, in one process, through the main window with
// the real plug-ins bound: N readings recorded into the tables and charts
// without the journal (every journal of the folder held, as by other
// programs), the same N recorded with it, and the journal those left read
// back by the next start. Prints the three times, the journal's bytes per
// reading and the ratios: recording with the journal against without, and
// recovery against recording without (the target: at most 2).
//
// Usage: recoverybench [readings] (default 1000000)
#include "journal/journalfile.h"
#include "platform/recordingheap.h"
#include "journal/recordingjournal.h"
#include "widget.h"

#include <dmmdata.h>
#include <imydmm.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStatusBar>
#include <QTableView>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString folder()
{
    return QCoreApplication::applicationDirPath();
}

// Reading i as the meter plug-in makes them: live resistance and voltage by
// turns in runs of a thousand (as a test of each kind gives them), a time
// stamp a millisecond apart.
DmmData *reading(int i, const QDateTime &start)
{
    auto *d = new DmmData;
    const bool voltage = i / 1000 % 4 == 3;
    d->setMode(voltage ? 1 : 0);
    d->setSource(1);
    d->setTimestamp(start.addMSecs(i));
    d->setMeterDateTime(QDateTime(QDate(2027, 1, 3), QTime(9, 0)).addSecs(i / 2));
    d->setValue(100.0 + (i % 997) / 10.0);
    d->setValueText(QString::number(100.0 + (i % 997) / 10.0, 'f', 1));
    d->setUnitExponent(0);
    d->setUnitPrefix(voltage ? QString() : QStringLiteral("M"));
    d->setSetVoltage(voltage ? 0 : 1000);
    d->setOutputVoltage(voltage ? 0 : 1010);
    d->setIsDc(voltage);
    d->setStoreState({false, {0, 0, 0}});
    d->setLoadState({false, {0, 0, 0}});
    d->setTimingState({true, {i / 60 % 60, i % 60}});
    d->setCompareState({false, {0, 0, 0, 0, 3}});
    d->setCurrentPrefix(QStringLiteral("n"));
    d->setTestCurrent(12.5);
    return d;
}

int rows(const Widget &window)
{
    int n = 0;
    for (const char *view : {"tv", "tvVolt"})
        n += window.findChild<QTableView *>(QLatin1String(view))->model()->rowCount();
    return n;
}

// Records N readings through the window's display slot, the event loop
// turning every few hundred as the bridge's chunks would let it; seconds.
double record(Widget &window, int readings)
{
    const QDateTime start = QDateTime::currentDateTime();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < readings; ++i) {
        QMetaObject::invokeMethod(&window, "slotDmmDisplay", Qt::DirectConnection, Q_ARG(DmmData *, reading(i, start)));
        if (i % 256 == 255)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program does.
    Platform::prepareRecordingHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int readings = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const QString journal = RecordingJournal::pathOf(folder(), 1);
    const QString kept = journal + QStringLiteral(".kept");
    QFile::remove(folder() + QStringLiteral("/options.xml"));
    for (int number = 1; number <= RecordingJournal::MaxPrograms; ++number)
        QFile::remove(RecordingJournal::pathOf(folder(), number));
    auto *settings = qobject_cast<IMyDmm *>(
        QPluginLoader(folder() + QStringLiteral("/Lib/" MV_MODULE_PREFIX "meter" MV_MODULE_SUFFIX)).instance());
    if (!settings) {
        std::fprintf(stderr, "recoverybench: no meter plug-in in Lib/\n");
        return 2;
    }
    settings->setInfinite(true);
    settings->setSkipRepeat(false);

    double without = 0;
    {
        std::vector<std::unique_ptr<JournalFile>> held;
        for (int number = 1; number <= RecordingJournal::MaxPrograms; ++number) {
            held.push_back(std::make_unique<JournalFile>());
            held.back()->open(RecordingJournal::pathOf(folder(), number));
        }
        Widget window;
        // The status bar that says there is no journal would make the tables
        // smaller than with it.
        if (auto *bar = window.findChild<QStatusBar *>())
            bar->hide();
        window.show();
        without = record(window, readings);
        for (auto &file : held)
            file->remove();
    }
    std::fprintf(stderr, "recoverybench: %d readings recorded without the journal in %.2f s\n", readings, without);

    double with = 0;
    qint64 bytes = 0;
    {
        Widget window;
        window.show();
        with = record(window, readings);
        bytes = QFileInfo(journal).size();
        // What a kill would leave: the window's end deletes the journal.
        QFile::remove(kept);
        if (!QFile::copy(journal, kept)) {
            std::fprintf(stderr, "recoverybench: the journal could not be copied\n");
            return 2;
        }
    }
    std::fprintf(stderr, "recoverybench: recorded with the journal in %.2f s\n", with);
    QFile::rename(kept, journal);

    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<Widget>();
    const double recovery = double(clock.nsecsElapsed()) / 1e9;
    const int recovered = rows(*window);
    window.reset();

    std::printf("recoverybench: %d readings\n", readings);
    std::printf("%-52s %10.2f\n", "recording without the journal (s)", without);
    std::printf("%-52s %10.2f\n", "recording with the journal (s)", with);
    std::printf("%-52s %10.2f\n", "  rate with the journal against without", without / with);
    std::printf("%-52s %10.1f\n", "journal bytes per reading", double(bytes) / readings);
    std::printf("%-52s %10.2f\n", "recovering the journal at the next start (s)", recovery);
    std::printf("%-52s %10d\n", "  rows recovered", recovered);
    std::printf("%-52s %10.2f\n", "  recovery against recording without (target <= 2)", recovery / without);
    const bool ok = recovered == readings && recovery <= 2 * without;
    std::printf("recoverybench: target %s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
