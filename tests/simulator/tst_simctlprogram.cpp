#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// simctl against the staged program, a copy of it running on an X server of
// its own: the user's view of driving the simulator from outside. The steps
// follow one another on the one running program.
class TestSimCtlProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;  // the program's copy
    QTemporaryDir runtime; // its XDG_RUNTIME_DIR
    QProcess xserver;
    QProcess program;
    QString display;
    QString window;

    QString socketFile() const
    {
        return runtime.path() + QStringLiteral("/meterview/sim-%1.sock").arg(program.processId());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The widgets draw without GL. Mesa's software GL, which the xcb
        // platform would load, keeps an allocation past its unloading that
        // LeakSanitizer reports but cannot attribute to a suppression.
        env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        return env;
    }

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QString &command, const QStringList &args)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(command, args);
        Run result;
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    Run simctl(const QStringList &args) { return run(QStringLiteral(MV_SIMCTL), args); }
    Run simctl(const QString &line) { return simctl(line.split(QLatin1Char(' '))); }
    QString status() { return simctl(QStringLiteral("status")).out; }

    // A click on the main window, at a point of its toolbar.
    bool click(int x, int y)
    {
        return run(QStringLiteral("xdotool"),
                   {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"})
                   .exitCode
            == 0;
    }
    bool clickConnect() { return click(48, 25); }
    bool clickClose() { return click(1000 - 30, 25); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *tool : {"Xvfb", "xdotool"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing: scripts/install-deps.sh test").arg(tool)));
        QVERIFY(folder.isValid() && runtime.isValid());
        // The server picks a free display and prints its number. It reports
        // 96 DPI, as Xorg does, so that the program shows at 100 % and the
        // clicks below land (Xvfb's own 100 DPI would scale it by 104 %).
        xserver.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x800x24",
                                               "-dpi", "96", "-nolisten", "tcp"});
        QVERIFY(xserver.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(xserver.canReadLine(), 15000);
        display = QLatin1Char(':') + QString::fromLatin1(xserver.readLine()).trimmed();

        QDir(folder.path()).mkdir(QStringLiteral("Lib"));
        for (const char *file : {"meterview", "libSLABHIDtoUART.so", "Lib/libUartBridge.so", "Lib/libmeter.so"})
            QVERIFY(QFile::copy(QStringLiteral(MV_STAGE_DIR "/") + QLatin1String(file),
                                folder.path() + QLatin1Char('/') + QLatin1String(file)));
        program.setProcessEnvironment(environment());
        program.setWorkingDirectory(folder.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(folder.path() + QStringLiteral("/meterview"), QStringList());
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketFile()), 20000);
        const Run search = run(QStringLiteral("xdotool"), {"search", "--sync", "--name", "HX402R"});
        QCOMPARE(search.exitCode, 0);
        window = search.out.section(QLatin1Char('\n'), 0, 0);
    }

    void cleanupTestCase()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
        xserver.terminate();
        xserver.waitForFinished();
    }

    void statusShowsTheProgramsBridge()
    {
        const Run result = simctl(QStringLiteral("status"));
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QStringLiteral("meterview %1: 1 bridge plugged\n"
                                            "bridge 0  HX402R-0001  /dev/hidraw0  closed, instrument "
                                            "with 5 stored readings, 0 received bytes dropped (buffer full)\n")
                                 .arg(program.processId()));
    }

    void connectThenStore()
    {
        QVERIFY(clickConnect());
        QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("/dev/hidraw0  open")), 10000);
        const Run store = simctl(QStringLiteral("store"));
        QCOMPARE(store.exitCode, 0);
        QCOMPARE(store.out, QStringLiteral("the instrument behind bridge 0 stored its reading at location 6\n"));
        QVERIFY(status().contains(QStringLiteral("open, instrument with 6 stored readings")));
    }

    void badCommandsLeaveTheProgramAlone_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown") << "reboot"
                                 << "simctl: unknown command 'reboot' (commands: status, unplug, plug, "
                                    "store, fail, clear)\n";
        QTest::newRow("unknown bridge") << "unplug 7" << "simctl: no plugged bridge with id 7\n";
        QTest::newRow("unknown entry point")
            << "fail HidUart_Explode 1" << "simctl: 'HidUart_Explode' is not an entry point of the vendor "
                                           "library (for example HidUart_Read); usage: simctl fail NAME "
                                           "STATUS [COUNT]\n";
    }

    void badCommandsLeaveTheProgramAlone()
    {
        QFETCH(QString, command);
        QFETCH(QString, error);
        const Run result = simctl(command);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.err, error);
        QVERIFY(result.out.isEmpty());
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(status().contains(QStringLiteral("1 bridge plugged\nbridge 0  HX402R-0001  /dev/hidraw0  open")));
    }

    // Too few, too many or malformed arguments: one line that ends with the
    // command's usage, exit status 2, and the program untouched.
    void badArgumentsGetTheUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("usage");
        const QString status = QStringLiteral("usage: simctl status");
        const QString unplug = QStringLiteral("usage: simctl unplug [ID]");
        const QString store = QStringLiteral("usage: simctl store [ID]");
        const QString fail = QStringLiteral("usage: simctl fail NAME STATUS [COUNT]");
        const QString pid = QStringLiteral("usage: simctl [--pid PID] COMMAND");
        QTest::newRow("status, too many") << QStringList{"status", "now"} << status;
        QTest::newRow("plug, too many") << QStringList{"plug", "1"} << "usage: simctl plug";
        QTest::newRow("clear, too many") << QStringList{"clear", "all"} << "usage: simctl clear";
        QTest::newRow("unplug, too many") << QStringList{"unplug", "0", "1"} << unplug;
        QTest::newRow("unplug, a word") << QStringList{"unplug", "one"} << unplug;
        QTest::newRow("unplug, negative") << QStringList{"unplug", "-1"} << unplug;
        QTest::newRow("unplug, bare 0x") << QStringList{"unplug", "0x"} << unplug;
        QTest::newRow("unplug, past int") << QStringList{"unplug", "2147483648"} << unplug;
        QTest::newRow("unplug, empty") << QStringList{"unplug", ""} << unplug;
        QTest::newRow("unplug, two in one") << QStringList{"unplug", "0 1"} << unplug;
        QTest::newRow("store, too many") << QStringList{"store", "0", "0"} << store;
        QTest::newRow("store, a word") << QStringList{"store", "x"} << store;
        QTest::newRow("store, empty") << QStringList{"store", ""} << store;
        QTest::newRow("fail, nothing") << QStringList{"fail"} << fail;
        QTest::newRow("fail, no status") << QStringList{"fail", "Read"} << fail;
        QTest::newRow("fail, too many") << QStringList{"fail", "Read", "1", "2", "3"} << fail;
        QTest::newRow("fail, unknown name") << QStringList{"fail", "HidUart_Explode", "1"} << fail;
        QTest::newRow("fail, empty name") << QStringList{"fail", "", "1"} << fail;
        QTest::newRow("fail, status 0") << QStringList{"fail", "Read", "0"} << fail;
        QTest::newRow("fail, status 0x100") << QStringList{"fail", "Read", "0x100"} << fail;
        QTest::newRow("fail, status a word") << QStringList{"fail", "Read", "one"} << fail;
        QTest::newRow("fail, count 0") << QStringList{"fail", "Read", "1", "0"} << fail;
        QTest::newRow("fail, count past int") << QStringList{"fail", "Read", "1", "2147483648"} << fail;
        QTest::newRow("--pid, nothing") << QStringList{"--pid"} << pid;
        QTest::newRow("--pid, a word") << QStringList{"--pid", "x", "status"} << pid;
        QTest::newRow("--pid, 0") << QStringList{"--pid", "0", "status"} << pid;
    }

    void badArgumentsGetTheUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, usage);
        const Run result = simctl(arguments);
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.startsWith(QStringLiteral("simctl: ")) && result.err.endsWith(usage + '\n')
                     && result.err.count('\n') == 1,
                 qPrintable(result.err));
        QVERIFY(status().contains(QStringLiteral("1 bridge plugged\nbridge 0  HX402R-0001  /dev/hidraw0  open")));
    }

    // The removal reaches the program, which closes the bridge it had open.
    void unplugReachesTheProgram()
    {
        QCOMPARE(simctl(QStringLiteral("unplug")).out, QStringLiteral("unplugged bridge 0\n"));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("meterview %1: 0 bridges plugged\n")
                                                .arg(program.processId()), 10000);
    }

    // The arrival reaches the program: Connect is enabled again and opens it.
    void plugReachesTheProgram()
    {
        QCOMPARE(simctl(QStringLiteral("plug")).out,
                 QStringLiteral("plugged bridge 1 with a simulated instrument behind it\n"));
        QTRY_VERIFY_WITH_TIMEOUT(clickConnect() && status().contains(QStringLiteral("SIM1  /dev/hidraw1  open")),
                                 10000);
    }

    void closingTheProgramRemovesTheSocket()
    {
        QVERIFY(clickClose());
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(socketFile()));
        const Run result = simctl(QStringLiteral("status"));
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.err, QStringLiteral("simctl: no meterview on the simulated library is running\n"));
    }
};

QTEST_GUILESS_MAIN(TestSimCtlProgram)
#include "tst_simctlprogram.moc"
