#include "journal/journalfile.h"
#include "journal/journalformat.h"
#include "journal/journalreader.h"
#include "journal/recordingjournal.h"
#include "journalrecords.h"
#include "modalanswer.h"
#include "widget.h"
#include "windowrecord.h"

#include <buildfiles.h>
#include <dmmdata.h>
#include <ifakemeter.h>
#include <imydmm.h>
#ifdef Q_OS_LINUX
#include <unwritableplaces.h>
#endif

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

// The recording journal through the main window, driven by the fake meter
// plug-in in the test's own folder. What a killed program leaves is the
// journal's bytes at that moment: each line is with the system once its row
// is in the table, so a copy taken then is what the next start finds.
class TestJournal : public QObject
{
    Q_OBJECT

private:
    IFakeMeter *meter = nullptr;
    IMyDmm *settings = nullptr;

    static QString folder() { return QCoreApplication::applicationDirPath(); }
    static QString journalPath(int number = 1) { return RecordingJournal::pathOf(folder(), number); }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    static JournalContents readBack(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return readJournal(file);
    }

    static void removeEverythingLeft()
    {
        QDir dir(folder());
        for (const QString &name : dir.entryList({QStringLiteral("*.journal"), QStringLiteral("options.xml*")},
                                                 QDir::Files | QDir::System | QDir::Hidden))
            QVERIFY(dir.remove(name));
    }

    void deliverReadings(int from, int to)
    {
        for (int i = from; i < to; ++i)
            meter->deliver(JournalRecords::reading(i));
    }

    // A window that has recorded readings from … to − 1 and is then killed:
    // the journal it leaves.
    QByteArray killedRun(int from, int to, QStringList *shown = nullptr)
    {
        auto window = std::make_unique<Widget>();
        deliverReadings(from, to);
        if (shown)
            *shown = recordingText(window.get());
        return contents(journalPath());
    }

    // Shows the window; returns the box its first show brings, as
    // title|text|icon|buttons|parent, having answered it; empty for none.
    static QString showAndAnswer(Widget &window)
    {
        QString seen;
        bool looked = false;
        window.show();
        // Queued behind what the show queued, so a box is up when it runs.
        QTimer::singleShot(0, &window, [&] {
            looked = true;
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(box->windowTitle(), box->text())
                       .arg(box->icon() == QMessageBox::Information ? "information" : "other")
                       .arg(box->buttons().size() == 1 && box->button(QMessageBox::Ok) ? "OK" : "other")
                       .arg(box->parentWidget() == &window ? "window" : "other");
            box->button(QMessageBox::Ok)->click();
        });
        if (!QTest::qWaitFor([&looked] { return looked; }, 10000))
            return QStringLiteral("the window's first show did not end");
        return seen;
    }

    static QString recoveredBox(int count)
    {
        return QStringLiteral("|%1 readings of the last run were recovered.|information|OK|window").arg(count);
    }

    void deleteTable(Widget &window, int page)
    {
        requireChild<QStackedWidget>(&window, "stackedWgtTable")->setCurrentIndex(page);
        answerNextModal([](QWidget *modal) {
            qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click();
        });
        requireChild<QAction>(&window, "actionDelete")->trigger();
    }

    static QString statusText(Widget &window)
    {
        const QStatusBar *bar = window.findChild<QStatusBar *>();
        return bar ? shownText(bar, "lblJournal") : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QObject *root = QPluginLoader(folder() + QStringLiteral("/Lib/") + pluginFileName("fakemeter")).instance();
        meter = qobject_cast<IFakeMeter *>(root);
        settings = qobject_cast<IMyDmm *>(root);
        QVERIFY(meter && settings);
        // Nothing an earlier run of this test left counts.
        removeEverythingLeft();
    }

    void init()
    {
        settings->setInfinite(true);
        settings->setSkipRepeat(false);
        settings->setSamplePoints(3600);
    }

    void cleanup() { removeEverythingLeft(); }

    // Killed after K rows: the next start shows the same tables and charts
    // (and so the same export) and says K; the journal goes on with them.
    void killedRunComesBack()
    {
        QStringList before;
        const QByteArray left = killedRun(0, 30, &before);
        QVERIFY2(!QFile::exists(journalPath()), "a window destroyed by its program leaves no journal");
        writeFile(journalPath(), left);

        Widget window;
        QCOMPARE(recordingText(&window), before);
        QCOMPARE(showAndAnswer(window), recoveredBox(30));
        QCOMPARE(recordingText(&window), before);
        // Each table shows its last rows, as while recording.
        int scrolled = 0;
        for (const char *name : {"tv", "tvVolt"}) {
            const QScrollBar *bar = window.findChild<QTableView *>(name)->verticalScrollBar();
            QCOMPARE(bar->value(), bar->maximum());
            scrolled += bar->maximum() > 0;
        }
        QVERIFY2(scrolled > 0, "no table is longer than its view");
        // And killed again after one more reading: all 31 come back.
        deliverReadings(30, 31);
        QVERIFY(tableText(&window, "tvVolt").size() + tableText(&window, "tv").size() == 31 + 2);
        QCOMPARE(int(readBack(journalPath()).rows.size()), 31);
    }

    // Each row's line is in the file when the slot that put the row into its
    // table returns, before the event loop turns again.
    void everyShownRowIsInTheFile()
    {
        Widget window;
        for (int i = 0; i < 6; ++i) {
            const std::unique_ptr<DmmData> expected(JournalRecords::reading(i));
            meter->deliver(JournalRecords::reading(i));
            const JournalContents now = readBack(journalPath());
            QCOMPARE(int(now.rows.size()), i + 1);
            QVERIFY(!now.damaged);
            QCOMPARE(JournalRecords::fieldsOf(*now.rows.back().record), JournalRecords::fieldsOf(*expected));
        }
    }

    // A clean Close, and Delete of both tables, leave nothing to recover; a
    // Delete of one leaves the other's rows.
    void cleanEndsLeaveNothing()
    {
        {
            Widget window;
            deliverReadings(0, 5);
            window.close();
            QVERIFY2(!QFile::exists(journalPath()), "Close leaves a journal");
        }
        {
            Widget window;
            QCOMPARE(showAndAnswer(window), QString());
            deliverReadings(0, 6);
            deleteTable(window, 0);
            deleteTable(window, 1);
            writeFile(journalPath() + QStringLiteral(".kill"), contents(journalPath()));
        }
        QFile::rename(journalPath() + QStringLiteral(".kill"), journalPath());
        {
            Widget window;
            QCOMPARE(showAndAnswer(window), QString());
            QCOMPARE(tableText(&window, "tv").size(), 1);
            deliverReadings(0, 6);
            deleteTable(window, 1);
            writeFile(journalPath() + QStringLiteral(".kill"), contents(journalPath()));
        }
        QFile::rename(journalPath() + QStringLiteral(".kill"), journalPath());
        Widget window;
        QCOMPARE(showAndAnswer(window), recoveredBox(4));
        QCOMPARE(tableText(&window, "tv").size(), 1 + 4);
        QCOMPARE(tableText(&window, "tvVolt").size(), 1);
        QCOMPARE(chartText(&window, "chartVolt").size(), 0);
    }

    // Recovered rows count toward the sample limit and are the last recorded
    // text for skip-repeat.
    void recoveredRowsAreThisRunsRows()
    {
        writeFile(journalPath(), killedRun(0, 4)); // rows 0, 1 (stored), 3 and the voltage 2
        settings->setInfinite(false);
        settings->setSamplePoints(5);
        Widget window;
        for (int i = 0; i < 4; ++i)
            meter->deliver(JournalRecords::reading(3 * i + 3));
        QCOMPARE(tableText(&window, "tv").size(), 1 + 5);
        settings->setInfinite(true);
        settings->setSkipRepeat(true);
        const std::unique_ptr<DmmData> last(JournalRecords::reading(3));
        DmmData *repeat = JournalRecords::reading(3);
        repeat->setValueText(tableText(&window, "tv").last().section(QLatin1Char('|'), 2, 2));
        meter->deliver(repeat);
        QCOMPARE(tableText(&window, "tv").size(), 1 + 5);
    }

    // The instrument sends its stored readings again at the next Connect:
    // those the recovered table holds are not imported twice.
    void storedReadingsComeOnce()
    {
        writeFile(journalPath(), killedRun(0, 9)); // stored: 1, 4, 7
        Widget window;
        QCOMPARE(tableText(&window, "tv").size(), 1 + 6);
        for (int i : {1, 4, 7, 10}) {
            DmmData *again = JournalRecords::reading(i);
            again->setTimestamp(again->timestamp().addSecs(7200));
            meter->deliver(again);
        }
        QCOMPARE(tableText(&window, "tv").size(), 1 + 7);
        QVERIFY(tableText(&window, "tv").last().endsWith(QLatin1String("|Store")));
    }

    // A damaged end: the whole lines come back, the box says the rest was
    // damaged, and the journal goes on from the last whole line.
    void damagedJournal()
    {
        QByteArray left = killedRun(0, 10);
        left.chop(7);
        writeFile(journalPath(), left);
        {
            Widget window;
            QCOMPARE(showAndAnswer(window),
                     QStringLiteral("|9 readings of the last run were recovered; the rest of its record was "
                                    "damaged.|information|OK|window"));
            deliverReadings(20, 21);
            writeFile(journalPath() + QStringLiteral(".kill"), contents(journalPath()));
        }
        QFile::rename(journalPath() + QStringLiteral(".kill"), journalPath());
        Widget window;
        QCOMPARE(showAndAnswer(window), recoveredBox(10));
    }

    // Two programs in one folder each write a journal of their own, and each
    // start takes back one journal.
    void twoProgramsInOneFolder()
    {
        QByteArray first, second;
        {
            auto a = std::make_unique<Widget>();
            deliverReadings(0, 3);
            auto b = std::make_unique<Widget>();
            first = contents(journalPath(1));
            a.reset(); // the fake meter delivers to every window: one at a time
            deliverReadings(3, 5);
            second = contents(journalPath(2));
            QCOMPARE(QFileInfo(journalPath(1)).exists(), false);
        }
        writeFile(journalPath(1), first);
        writeFile(journalPath(2), second);
        Widget a;
        QCOMPARE(showAndAnswer(a), recoveredBox(3));
        Widget b;
        QCOMPARE(showAndAnswer(b), recoveredBox(2));
        QCOMPARE(tableText(&b, "tv").mid(1).join(QLatin1Char('\n')).count(QLatin1String("|Live")), 1);
    }

    // Every journal of the folder held: recording goes on in memory and the
    // status bar says why, with no box.
    void everyJournalHeld()
    {
        std::vector<std::unique_ptr<JournalFile>> held;
        for (int number = 1; number <= RecordingJournal::MaxPrograms; ++number) {
            held.push_back(std::make_unique<JournalFile>());
            QCOMPARE(held.back()->open(journalPath(number)), JournalFile::Error::None);
        }
        Widget window;
        QCOMPARE(showAndAnswer(window), QString());
        QCOMPARE(statusText(window), QStringLiteral("Readings are kept in memory only, not on disk: every journal "
                                                    "in the program's folder is in use by another running meterview."));
        deliverReadings(0, 10);
        QCOMPARE(tableText(&window, "tv").size() + tableText(&window, "tvVolt").size(), 10 + 2);
        QCOMPARE(held.front()->size(), 0);
    }

#ifdef Q_OS_LINUX
    // The journal on a full disk: the rows go on into the tables, the status
    // bar says so once, and the file holds whole lines only.
    void fullDisk()
    {
        SmallDisk disk("64k");
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        QVERIFY(disk.fill());
        // Room for a few dozen lines.
        QVERIFY(QFile::resize(disk.filePath(QStringLiteral("filler")),
                              QFileInfo(disk.filePath(QStringLiteral("filler"))).size() - 8192));
        QVERIFY(QFile::link(disk.filePath(QStringLiteral("recording.journal")), journalPath()));
        Widget window;
        QSignalSpy said(window.findChild<RecordingJournal *>(), &RecordingJournal::failed);
        deliverReadings(0, 300);
        QCOMPARE(tableText(&window, "tv").size() + tableText(&window, "tvVolt").size(), 300 + 2);
        QCOMPARE(said.size(), 1);
        QCOMPARE(statusText(window), QStringLiteral("Readings are kept in memory only, not on disk: the disk is full."));
        const JournalContents kept = readBack(journalPath());
        QVERIFY(!kept.damaged);
        QVERIFY2(kept.rows.size() > 10 && kept.rows.size() < 300, qPrintable(QString::number(kept.rows.size())));
        window.close();
        QVERIFY(!QFileInfo(journalPath()).isSymLink());
        QCOMPARE(QFileInfo(disk.filePath(QStringLiteral("recording.journal"))).size(), 0);
    }

    void readOnlyFolder()
    {
        if (geteuid() != 0)
            QSKIP("a folder root can not write needs root to leave it");
        std::unique_ptr<Widget> window;
        {
            Unprivileged nobody;
            window = std::make_unique<Widget>();
        }
        QCOMPARE(statusText(*window), QStringLiteral("Readings are kept in memory only, not on disk: the program's "
                                                     "folder can not be written."));
        deliverReadings(0, 10);
        QCOMPARE(tableText(window.get(), "tv").size() + tableText(window.get(), "tvVolt").size(), 10 + 2);
        QVERIFY(!QFile::exists(journalPath()));
    }
#endif

    // A temporary file of options.xml that a killed program left goes at the
    // next start, but not while another program of ours runs in the folder.
    void settingsLeftovers()
    {
        const QString leftover = folder() + QStringLiteral("/options.xml.aB3xY9");
        const QStringList others{folder() + QStringLiteral("/options.xml.backup"),
                                 folder() + QStringLiteral("/options.xml.old")};
        {
            Widget running;
            writeFile(leftover, "<options");
            for (const QString &other : others)
                writeFile(other, "mine");
            Widget second;
            QVERIFY2(QFile::exists(leftover), "removed while another program runs");
        }
        Widget window;
        QVERIFY(!QFile::exists(leftover));
        for (const QString &other : others)
            QVERIFY2(QFile::exists(other), qPrintable(other));
    }
};

QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
