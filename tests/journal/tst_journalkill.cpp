#include "journal/recordingjournal.h"
#include "modalanswer.h"
#include "widget.h"
#include "windowrecord.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

// The program killed from outside (SIGKILL, TerminateProcess) while it
// records from the simulated instrument, and started again in its folder.
// The recording runs in a child process of this same program (--record or
// --stream), over the real plug-ins and the simulated vendor library of
// this folder; it prints what its tables and charts hold, then the test
// kills it and starts the main window here, where the journal it left is.
namespace {

QString folder()
{
    return QCoreApplication::applicationDirPath();
}

void writeSettings()
{
    QFile options(folder() + QStringLiteral("/options.xml"));
    if (!options.open(QIODevice::WriteOnly))
        qFatal("options.xml can not be written");
    options.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>\n"
                  "    <SamplePoints>0</SamplePoints>\n    <Infinite>1</Infinite>\n"
                  "    <SampleRate>0</SampleRate>\n    <SkipRepeat>0</SkipRepeat>\n</options>\n");
}

int rowCount(const Widget &window)
{
    return requireChild<QTableView>(&window, "tv")->model()->rowCount()
           + requireChild<QTableView>(&window, "tvVolt")->model()->rowCount();
}

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// --record K: records at least K rows, disconnects, prints the recording and
// "recorded N", then waits to be killed. --stream: prints every row as it
// comes ("row VIEW|cells"), never stops.
int recordInChild(const QString &mode, int rows)
{
    Widget window;
    window.show();
    requireChild<QAction>(&window, "actionConnect")->trigger();
    if (mode == QLatin1String("--stream")) {
        for (const char *view : {"tv", "tvVolt"}) {
            const QAbstractItemModel *model = requireChild<QTableView>(&window, view)->model();
            QObject::connect(model, &QAbstractItemModel::rowsInserted, [model, view](const QModelIndex &, int first, int) {
                QStringList cells;
                for (int column = 0; column < model->columnCount(); ++column)
                    cells << model->index(first, column).data().toString();
                say(QStringLiteral("row %1|%2").arg(QLatin1String(view), cells.join(QLatin1Char('|'))));
            });
        }
        return QApplication::exec();
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (rowCount(window) < rows)
            return;
        poll.stop();
        requireChild<QAction>(&window, "actionDisconnect")->trigger();
        // What came before Disconnect returned is all there is.
        QCoreApplication::processEvents();
        for (const QString &line : recordingText(&window))
            say(QStringLiteral("text ") + line);
        say(QStringLiteral("recorded %1").arg(rowCount(window)));
    });
    poll.start(10);
    return QApplication::exec();
}

} // namespace

class TestJournalKill : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QProcess> child;
    QStringList lines;

    // Starts the recording child; its lines collect in `lines`.
    void startChild(const QStringList &arguments)
    {
        lines.clear();
        child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MV_SIM_TIME_SCALE"), QStringLiteral("50"));
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(child.get(), &QProcess::readyReadStandardOutput, this, [this] {
            while (child->canReadLine())
                lines << QString::fromUtf8(child->readLine()).chopped(1).remove(QLatin1Char('\r'));
        });
        child->start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(child->waitForStarted());
    }

    void killChild()
    {
        child->kill();
        QVERIFY(child->waitForFinished(30000));
        child.reset();
    }

    bool childEnded() const { return child->state() == QProcess::NotRunning; }

    // Shows the window and returns the text of the box its first show brings.
    static QString recoveryBox(Widget &window)
    {
        QString seen;
        answerNextModal([&seen](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            seen = box ? box->text() : QStringLiteral("not a message box");
            modal->close();
        });
        window.show();
        if (!QTest::qWaitFor([&seen] { return !seen.isEmpty(); }, 10000))
            return QStringLiteral("no box");
        return seen;
    }

    static QStringList rowsShown(const Widget &window, const char *view)
    {
        QStringList rows = tableText(&window, view).mid(1);
        for (QString &row : rows)
            row.prepend(QLatin1String(view) + QLatin1Char('|'));
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        for (int number = 1; number <= RecordingJournal::MaxPrograms; ++number)
            QFile::remove(RecordingJournal::pathOf(folder(), number));
        writeSettings();
    }

    void cleanupTestCase()
    {
        QFile::remove(folder() + QStringLiteral("/options.xml"));
    }

    // K rows, the stream stopped, a hard kill: the next start shows the same
    // tables and charts (and so exports the same) and says K.
    void killAfterRecording()
    {
        startChild({QStringLiteral("--record"), QStringLiteral("60")});
        QTRY_VERIFY_WITH_TIMEOUT(childEnded() || (!lines.isEmpty() && lines.last().startsWith(QLatin1String("recorded "))), 60000);
        QVERIFY2(!childEnded(), "the recording program ended by itself");
        const int recorded = lines.last().section(QLatin1Char(' '), 1).toInt();
        QStringList shown;
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String("text ")))
                shown << line.mid(5);
        killChild();
        QVERIFY(QFile::exists(RecordingJournal::pathOf(folder(), 1)));

        Widget window;
        QCOMPARE(recoveryBox(window), QStringLiteral("%1 readings of the last run were recovered.").arg(recorded));
        QCOMPARE(recordingText(&window), shown);
        window.close();
    }

    // Killed at random moments while readings stream: what comes back is
    // what the program had shown, in order, with at most the one row it had
    // put in its table but not yet printed; nothing missing, doubled or
    // damaged.
    void killWhileStreaming()
    {
        QRandomGenerator random(27);
        for (int round = 0; round < 3; ++round) {
            init();
            const int after = 8 + int(random.bounded(50));
            startChild({QStringLiteral("--stream")});
            QTRY_VERIFY_WITH_TIMEOUT(childEnded() || lines.size() >= after, 60000);
            QVERIFY(!childEnded());
            killChild();
            QStringList printed;
            for (const QString &line : lines)
                if (line.startsWith(QLatin1String("row ")))
                    printed << line.mid(4);

            Widget window;
            const QString box = recoveryBox(window);
            QVERIFY2(box.endsWith(QLatin1String(" readings of the last run were recovered.")), qPrintable(box));
            const int recovered = box.section(QLatin1Char(' '), 0, 0).toInt();
            QCOMPARE(recovered, rowCount(window));
            int extra = 0;
            for (const char *view : {"tv", "tvVolt"}) {
                const QString prefix = QLatin1String(view) + QLatin1Char('|');
                QStringList printedHere;
                for (const QString &row : printed)
                    if (row.startsWith(prefix))
                        printedHere << row;
                const QStringList back = rowsShown(window, view);
                QVERIFY2(back.size() >= printedHere.size(), qPrintable(QStringLiteral("round %1: %2 rows of %3 missing")
                                                                       .arg(round).arg(printedHere.size() - back.size()).arg(view)));
                QCOMPARE(back.mid(0, printedHere.size()), printedHere);
                extra += back.size() - printedHere.size();
            }
            QVERIFY2(extra <= 1, qPrintable(QStringLiteral("%1 rows recovered that were never shown").arg(extra)));
            window.close();
        }
    }
};

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc == 3 || (argc == 2 && QByteArray(argv[1]) == "--stream"))
        return recordInChild(QString::fromLocal8Bit(argv[1]), argc == 3 ? QByteArray(argv[2]).toInt() : 0);
    TestJournalKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journalkill.moc"
