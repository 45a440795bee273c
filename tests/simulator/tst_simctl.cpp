#include "simlib.h"

#include <controlprotocol.h>
#include <hiduartapi.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// simctl and the library's control socket: the command parser, then the
// simctl program against a listener that this test starts in-process.
class TestSimCtl : public QObject
{
    Q_OBJECT

    SimLib sim;
    QTemporaryDir runtime;

    QString folder() const { return runtime.path() + QStringLiteral("/meterview"); }
    QString socketFile() const
    {
        return folder() + QStringLiteral("/sim-%1.sock").arg(QCoreApplication::applicationPid());
    }

    struct Run
    {
        int exitCode;
        QString out;
        QString err;
    };

    Run simctl(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(MV_SIMCTL), args);
        // The listener runs on its own thread, so this thread may block.
        if (!process.waitForFinished(10000))
            return {-1, {}, QStringLiteral("simctl did not finish")};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // A plain connection to the socket, bypassing simctl's own checks.
    int connectRaw()
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketFile());
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Everything the listener sends until it closes (at most 5 s).
    static QByteArray readAll(int fd)
    {
        QByteArray reply;
        char buffer[4096];
        pollfd ready{fd, POLLIN, 0};
        while (poll(&ready, 1, 5000) > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            reply.append(buffer, int(n));
        }
        close(fd);
        return reply;
    }

    QByteArray rawExchange(const QByteArray &bytes)
    {
        const int fd = connectRaw();
        if (fd < 0)
            return "no connection";
        // An endless line may be cut short by the listener: it answers and closes.
        send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
        return readAll(fd);
    }

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind"); // -1: refused
        QTest::addColumn<int>("bridgeId");
        QTest::addColumn<QString>("entryPoint");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        using C = simctl::Command;
        QTest::newRow("status") << "status" << int(C::Status) << -1 << "" << 0 << -1 << "";
        QTest::newRow("blanks around") << "  status  " << int(C::Status) << -1 << "" << 0 << -1 << "";
        QTest::newRow("unplug first") << "unplug" << int(C::Unplug) << -1 << "" << 0 << -1 << "";
        QTest::newRow("unplug id") << "unplug 3" << int(C::Unplug) << 3 << "" << 0 << -1 << "";
        QTest::newRow("plug") << "plug" << int(C::Plug) << -1 << "" << 0 << -1 << "";
        QTest::newRow("store id") << "store 0" << int(C::Store) << 0 << "" << 0 << -1 << "";
        QTest::newRow("fail until cleared")
            << "fail HidUart_Read 0x14" << int(C::Fail) << -1 << "HidUart_Read" << 0x14 << -1 << "";
        QTest::newRow("fail short name, count")
            << "fail Write 255 3" << int(C::Fail) << -1 << "HidUart_Write" << 255 << 3 << "";
        QTest::newRow("clear") << "clear" << int(C::Clear) << -1 << "" << 0 << -1 << "";

        QTest::newRow("empty") << "" << -1 << -1 << "" << 0 << -1 << "no command given";
        QTest::newRow("unknown") << "reboot now" << -1 << -1 << "" << 0 << -1 << "unknown command 'reboot'";
        QTest::newRow("case matters") << "Status" << -1 << -1 << "" << 0 << -1 << "unknown command";
        QTest::newRow("extra word") << "plug 2" << -1 << -1 << "" << 0 << -1 << "usage: simctl plug";
        QTest::newRow("id not a number") << "unplug one" << -1 << -1 << "" << 0 << -1 << "not 'one'";
        QTest::newRow("negative id") << "store -1" << -1 << -1 << "" << 0 << -1 << "from 0 up";
        QTest::newRow("id too big") << "unplug 99999999999" << -1 << -1 << "" << 0 << -1 << "from 0 up";
        QTest::newRow("fail too short")
            << "fail HidUart_Read" << -1 << -1 << "" << 0 << -1 << "usage: simctl fail NAME STATUS [COUNT]";
        QTest::newRow("not an entry point")
            << "fail HidUart_Explode 1" << -1 << -1 << "" << 0 << -1 << "not an entry point";
        QTest::newRow("status zero") << "fail Read 0" << -1 << -1 << "" << 0 << -1 << "0x01 to 0xFF";
        QTest::newRow("status too big") << "fail Read 0x100" << -1 << -1 << "" << 0 << -1 << "0x01 to 0xFF";
        QTest::newRow("status garbage") << "fail Read 0x1g" << -1 << -1 << "" << 0 << -1 << "0x01 to 0xFF";
        QTest::newRow("count zero") << "fail Read 1 0" << -1 << -1 << "" << 0 << -1 << "from 1 up";
        QTest::newRow("tab") << "status\t" << -1 << -1 << "" << 0 << -1 << "printable ASCII";
        QTest::newRow("not ASCII") << QString::fromUtf8("plug \xc3\xa9") << -1 << -1 << "" << 0 << -1
                                   << "printable ASCII";
        QTest::newRow("too long") << QString(257, QLatin1Char(' ')) << -1 << -1 << "" << 0 << -1
                                  << "at most 256 bytes";
    }

    void parse()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        const QByteArray bytes = line.toUtf8();
        const simctl::ParsedCommand parsed = simctl::parseCommand({bytes.constData(), std::size_t(bytes.size())});
        if (kind < 0) {
            QVERIFY(!parsed.command);
            QFETCH(QString, error);
            QVERIFY2(QString::fromStdString(parsed.error).contains(error), parsed.error.c_str());
            QVERIFY(parsed.error.find('\n') == std::string::npos);
            return;
        }
        QVERIFY2(parsed.command, parsed.error.c_str());
        QFETCH(int, bridgeId);
        QFETCH(QString, entryPoint);
        QFETCH(int, status);
        QFETCH(int, count);
        QCOMPARE(int(parsed.command->kind), kind);
        QCOMPARE(parsed.command->bridgeId, bridgeId);
        QCOMPARE(QString::fromStdString(parsed.command->entryPoint), entryPoint);
        QCOMPARE(parsed.command->status, status);
        QCOMPARE(parsed.command->count, count);
    }

    void replyLines()
    {
        QCOMPARE(int(simctl::parseReplyLine("ok").kind), int(simctl::ReplyLine::Ok));
        QCOMPARE(simctl::parseReplyLine("out bridge 0").text, std::string("bridge 0"));
        QCOMPARE(int(simctl::parseReplyLine("error no bridge").kind), int(simctl::ReplyLine::Error));
        QCOMPARE(int(simctl::parseReplyLine("okay").kind), int(simctl::ReplyLine::Garbled));
        // A text that holds a line end still makes one line.
        QCOMPARE(simctl::outLine("a\nb"), std::string("out a b\n"));
    }

    void initTestCase()
    {
        QVERIFY(sim.isLoaded());
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        // Outside meterview the library does not listen until asked.
        QVERIFY(!QFileInfo::exists(folder()));
    }

    void init()
    {
        sim.reset(1);
        QCOMPARE(sim.startControlSocket(), 0);
    }

    void cleanup() { sim.stopControlSocket(); }

    void socketIsPrivateAndGoesWithTheListener()
    {
        const QFileInfo dir(folder()), socket(socketFile());
        // Qt's "user" bits are the file mode's owner bits: 0700 and 0600.
        QCOMPARE(dir.permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        QCOMPARE(socket.permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(socket.ownerId(), uint(geteuid()));
        sim.stopControlSocket();
        QVERIFY(!QFileInfo::exists(socketFile()));
        const Run run = simctl({QStringLiteral("status")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("no meterview")), qPrintable(run.err));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // stdout when 0, else the one line on stderr
        QTest::addColumn<int>("bridgesAfter");
        QTest::addColumn<int>("storedAfter"); // on bridge 0, when still plugged
        const int pid = int(QCoreApplication::applicationPid());
        QTest::newRow("status") << "status" << 0
                                << QStringLiteral("meterview %1: 1 bridge plugged\n"
                                                  "bridge 0  HX402R-0001  /dev/hidraw0  closed, "
                                                  "instrument with 5 stored readings, 0 received bytes dropped (buffer full)\n").arg(pid)
                                << 1 << 5;
        QTest::newRow("plug") << "plug" << 0
                              << "plugged bridge 1 with a simulated instrument behind it\n" << 2 << 5;
        QTest::newRow("unplug first") << "unplug" << 0 << "unplugged bridge 0\n" << 0 << -1;
        QTest::newRow("unplug by id") << "unplug 0" << 0 << "unplugged bridge 0\n" << 0 << -1;
        QTest::newRow("unplug unknown")
            << "unplug 4" << 2 << "simctl: no plugged bridge with id 4\n" << 1 << 5;
        QTest::newRow("store") << "store" << 0
                               << "the instrument behind bridge 0 stored its reading at location 6\n"
                               << 1 << 6;
        QTest::newRow("fail") << "fail Read 0x14 2" << 0 << "HidUart_Read returns 0x14 for 2 calls\n"
                              << 1 << 5;
        QTest::newRow("clear") << "clear" << 0 << "no call fails any more\n" << 1 << 5;
        QTest::newRow("unknown") << "frobnicate" << 2
                                 << "simctl: unknown command 'frobnicate' (commands: status, unplug, "
                                    "plug, store, fail, clear)\n"
                                 << 1 << 5;
        QTest::newRow("bad status") << "fail Read x" << 2
                                    << "simctl: a failure status is a vendor status from 0x01 to "
                                       "0xFF, not 'x'; usage: simctl fail NAME STATUS [COUNT]\n"
                                    << 1 << 5;
    }

    void commands()
    {
        QFETCH(QString, command);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(int, bridgesAfter);
        QFETCH(int, storedAfter);
        const Run run = simctl(command.split(QLatin1Char(' ')));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(exitCode == 0 ? run.out : run.err, output);
        QVERIFY(exitCode == 0 ? run.err.isEmpty() : run.out.isEmpty());
        QCOMPARE(sim.bridgeCount(), bridgesAfter);
        if (storedAfter >= 0)
            QVERIFY(simctl({QStringLiteral("status")})
                        .out.contains(QStringLiteral("instrument with %1 stored readings").arg(storedAfter)));
    }

    void failureShowsInStatusAndTakesEffect()
    {
        QCOMPARE(simctl({"fail", "HidUart_GetNumDevices", "0x15", "1"}).exitCode, 0);
        const Run run = simctl({QStringLiteral("status")});
        QVERIFY2(run.out.contains(QStringLiteral("failing: HidUart_GetNumDevices returns 0x15, 1 call")),
                 qPrintable(run.out));
        const auto getNumDevices = reinterpret_cast<int32_t (*)(uint32_t *, uint16_t, uint16_t)>(
            QLibrary::resolve(SimLib::stagedPath(), "HidUart_GetNumDevices"));
        uint32_t n = 0;
        QCOMPARE(getNumDevices(&n, 0x10C4, 0xEA80), 0x15);
        QCOMPARE(getNumDevices(&n, 0x10C4, 0xEA80), 0);
        QCOMPARE(n, 1u);
    }

    // The bytes a full receive buffer dropped show in the bridge's line.
    void statusShowsDroppedBytes()
    {
        const QString path = SimLib::stagedPath();
        const auto open = reinterpret_cast<HidUart::OpenFn>(QLibrary::resolve(path, "HidUart_Open"));
        const auto readDevice = reinterpret_cast<HidUart::ReadFn>(QLibrary::resolve(path, "HidUart_Read"));
        const auto closeDevice = reinterpret_cast<HidUart::CloseFn>(QLibrary::resolve(path, "HidUart_Close"));
        QVERIFY(open && readDevice && closeDevice);
        sim.detachSource(0);
        sim.useManualClock(1);
        HidUart::Handle handle = nullptr;
        QCOMPARE(open(&handle, 0, HidUart::VendorId, HidUart::ProductId), 0);
        QVERIFY(sim.feed(0, QByteArray(1000, 'x')));
        sim.advanceClock(1000); // 960 bytes on the line, 480 fit
        quint8 buffer[1024];
        quint32 got = 0;
        readDevice(handle, buffer, sizeof buffer, &got);
        closeDevice(handle);
        sim.useManualClock(0);
        QCOMPARE(got, quint32(SIM_RECEIVE_FIFO));
        const Run run = simctl({QStringLiteral("status")});
        QVERIFY2(run.out.contains(QStringLiteral("/dev/hidraw0  closed, no instrument, %1 received bytes dropped (buffer full)\n")
                                      .arg(960 - SIM_RECEIVE_FIFO)),
                 qPrintable(run.out));
    }

    // Whatever arrives on the socket gets one error line, and the listener
    // goes on serving.
    void rawBytesGetOneErrorLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("unknown") << QByteArray("bogus\n")
                                 << QByteArray("error unknown command 'bogus' (commands: status, "
                                               "unplug, plug, store, fail, clear)\n");
        QTest::newRow("binary") << QByteArray("\x01\xff\x00status\n", 10)
                                << QByteArray("error a command is printable ASCII text only\n");
        QTest::newRow("carriage return") << QByteArray("status\r\n")
                                         << QByteArray("error a command is printable ASCII text only\n");
        QTest::newRow("endless line") << QByteArray(100000, 'a')
                                      << QByteArray("error a command is at most 256 bytes long\n");
        QTest::newRow("second line refused") << QByteArray("clear\nunplug\n")
                                             << QByteArray("out no call fails any more\nok\n"
                                                           "error one command a connection: 'unplug' was not run\n");
        QTest::newRow("each further line refused")
            << QByteArray("bogus\nunplug\nplug\nunpl")
            << QByteArray("error unknown command 'bogus' (commands: status, unplug, plug, store, fail, clear)\n"
                          "error one command a connection: 'unplug' was not run\n"
                          "error one command a connection: 'plug' was not run\n"
                          "error one command a connection: the rest, without its line end, was not run\n");
    }

    void rawBytesGetOneErrorLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, reply);
        const int fd = connectRaw();
        QVERIFY(fd >= 0);
        send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
        // The client's end closed for writing: all it sent has arrived.
        shutdown(fd, SHUT_WR);
        QCOMPARE(readAll(fd), reply);
        QCOMPARE(sim.bridgeCount(), 1);
        QVERIFY(rawExchange("status\n").endsWith("\nok\n"));
    }

    void silentClientIsDroppedInTime()
    {
        const int quiet = connectRaw();
        QVERIFY(quiet >= 0);
        QCOMPARE(readAll(quiet), QByteArray("error no command line within 2 s\n"));
        QVERIFY(rawExchange("status\n").endsWith("\nok\n"));
    }

    // A socket name that is a link, or a plain file, is never followed and
    // does not count as a running program; with two real sockets of running
    // programs, simctl asks which one.
    void linkedSocketIsRefused()
    {
        // Process 1 always runs; its "socket" here is a link to ours, and
        // that of this test's parent a plain file.
        const QString link = folder() + QStringLiteral("/sim-1.sock");
        const QString file = folder() + QStringLiteral("/sim-%1.sock").arg(getppid());
        QVERIFY(QFile::link(socketFile(), link));
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const Run named = simctl({"--pid", "1", "clear"});
        const Run unnamed = simctl({QStringLiteral("clear")});
        QFile::remove(link);
        QFile::remove(file);
        QCOMPARE(named.exitCode, 1);
        QCOMPARE(named.err, QStringLiteral("simctl: refusing %1: not a socket of this user\n").arg(link));
        QCOMPARE(unnamed.exitCode, 0);
        QCOMPARE(unnamed.out, QStringLiteral("no call fails any more\n"));

        // A second real socket of a running program: simctl asks.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(link).constData(), sizeof address.sun_path);
        const int other = socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(bind(other, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
        const Run two = simctl({QStringLiteral("clear")});
        close(other);
        QFile::remove(link);
        QCOMPARE(two.exitCode, 2);
        QVERIFY2(two.err.contains(QStringLiteral("2 meterview programs are running")), qPrintable(two.err));
        QVERIFY(two.err.contains(QStringLiteral("choose one with --pid PID")));
        QCOMPARE(simctl({"--pid", QString::number(QCoreApplication::applicationPid()), "status"}).exitCode, 0);
    }

    // Clients that connect and send nothing do not hold up the next one:
    // more of them than the old queue held, each of which the listener
    // waits 2 s for, and simctl is still answered at once.
    void busyListenerAnswersTheNext()
    {
        QList<int> silent;
        for (int i = 0; i < 8; ++i) {
            const int fd = connectRaw();
            QVERIFY(fd >= 0);
            silent << fd;
        }
        const Run run = simctl({QStringLiteral("clear")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("no call fails any more\n"));
        for (const int fd : qAsConst(silent))
            QCOMPARE(readAll(fd), QByteArray("error no command line within 2 s\n"));
    }

    // A listener serving as many clients as it takes tells simctl, one more,
    // that it is busy, rather than breaking the connection. Several tries, as
    // the refusal and simctl's command may cross in either order.
    void fullListenerSaysBusy()
    {
        QList<int> silent;
        for (int i = 0; i < 16; ++i) {
            const int fd = connectRaw();
            QVERIFY(fd >= 0);
            silent << fd;
        }
        for (int i = 0; i < 10; ++i) {
            const Run run = simctl({QStringLiteral("clear")});
            QCOMPARE(run.err, QStringLiteral("simctl: the program is busy with other simctl commands; try again\n"));
            QCOMPARE(run.exitCode, 2);
        }
        // As many more held as well: the next one waits in the queue until
        // the first ones are dropped, and is then served.
        for (int i = 0; i < 16; ++i) {
            const int fd = connectRaw();
            QVERIFY(fd >= 0);
            silent << fd;
        }
        const Run queued = simctl({QStringLiteral("clear")});
        QCOMPARE(queued.err, QString());
        QCOMPARE(queued.out, QStringLiteral("no call fails any more\n"));
        for (const int fd : qAsConst(silent))
            close(fd);
    }

    // A program that never takes the connection (its queue is full) leaves
    // simctl waiting no longer than its time-out.
    void connectTimesOut()
    {
        sim.stopControlSocket();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(socketFile()).constData(), sizeof address.sun_path);
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
        QVERIFY(listen(listener, 0) == 0);
        QList<int> queued;
        for (int i = 0; i < 16; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
                close(fd);
                break;
            }
            queued << fd;
        }
        const Run run = simctl({QStringLiteral("status")});
        for (const int fd : qAsConst(queued))
            close(fd);
        close(listener);
        QFile::remove(socketFile());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("simctl: cannot reach meterview %1: it did not take the connection within 5 s\n")
                              .arg(QCoreApplication::applicationPid()));
    }

    void folderOthersMayEnterIsRefused()
    {
        sim.stopControlSocket();
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            | QFile::ReadOther | QFile::ExeOther);
        const int started = sim.startControlSocket();
        const Run run = simctl({QStringLiteral("status")});
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(started, -1);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("is not a private folder of this user")), qPrintable(run.err));
    }
};

QTEST_MAIN(TestSimCtl)
#include "tst_simctl.moc"
