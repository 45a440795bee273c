#include "awaitstate.h"
#include "childlookup.h"
#include "platform/platformnames.h"
#include "widget.h"

#include "bridgefixture.h"

#include <buildfiles.h>
#include <idmm.h>
#include <iuartbridge.h>
#include <simlib.h>

#include <QAction>
#include <QFile>
#include <QPluginLoader>
#include <QtTest>

#include <linux/netlink.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// udev's daemon announces each processed device event to the multicast
// group 2 of the kernel's uevent netlink family; libudev monitors made with
// the name "udev" listen there.
constexpr quint32 UdevGroup = 2;
constexpr quint32 UdevMagic = 0xfeedcafe;

// MurmurHash2 with seed 0 over the bytes of a string: udev puts this hash of
// the subsystem (and device type) into its message header, so that a
// listener's socket filter compares them inside the kernel. The words are
// read in the machine's byte order, as udev reads them.
quint32 murmurHash2(const QByteArray &key)
{
    const quint32 m = 0x5bd1e995;
    const auto *data = reinterpret_cast<const uchar *>(key.constData());
    int length = key.size();
    quint32 h = quint32(length);
    while (length >= 4) {
        quint32 k;
        std::memcpy(&k, data, sizeof k);
        k *= m;
        k ^= k >> 24;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        length -= 4;
    }
    switch (length) {
    case 3:
        h ^= quint32(data[2]) << 16;
        Q_FALLTHROUGH();
    case 2:
        h ^= quint32(data[1]) << 8;
        Q_FALLTHROUGH();
    case 1:
        h ^= quint32(data[0]);
        h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

// One device event as udev's daemon sends it: a header of its own, then the
// event's properties as KEY=value strings, each ending in a zero byte.
struct UdevEvent
{
    QByteArray action;
    QByteArray subsystem;
    QByteArray devType;
    QByteArray devName;
    QByteArray devPath;

    QByteArray message(quint64 seqnum) const
    {
        QByteArray properties;
        auto add = [&properties](const char *key, const QByteArray &value) {
            if (!value.isEmpty())
                properties += key + ('=' + value) + '\0';
        };
        add("ACTION", action);
        add("DEVPATH", devPath);
        add("SUBSYSTEM", subsystem);
        add("DEVTYPE", devType);
        add("DEVNAME", devName);
        add("SEQNUM", QByteArray::number(seqnum));
        add("USEC_INITIALIZED", "1");

        // prefix "libudev" and its zero; magic; header size; properties
        // offset and length; subsystem and device type hashes; tag bloom
        // filter (no tags). Magic and hashes in network order, the sizes in
        // the machine's.
        constexpr int HeaderSize = 40;
        quint32 fields[8] = {htonl(UdevMagic), HeaderSize, HeaderSize, quint32(properties.size()),
                             htonl(murmurHash2(subsystem)),
                             devType.isEmpty() ? 0 : htonl(murmurHash2(devType)), 0, 0};
        QByteArray header("libudev", 8);
        header.append(reinterpret_cast<const char *>(fields), sizeof fields);
        Q_ASSERT(header.size() == HeaderSize);
        return header + properties;
    }
};

// The events of one HID interface of a USB bridge, as a kernel names them.
const QByteArray UsbDevice = "/devices/pci0000:00/0000:00:14.0/usb1/1-3";
const QByteArray HidDevice = UsbDevice + "/1-3:1.0/0003:10C4:EA80.0007";
const QByteArray BridgeNode = "/dev/hidraw7";

UdevEvent hidraw(const char *action)
{
    return {action, "hidraw", {}, BridgeNode, HidDevice + "/hidraw/hidraw7"};
}

// Events of the same plug or unplug in other subsystems; they even carry the
// bridge's node, so a monitor that looked at them would act on the bridge.
QList<UdevEvent> otherSubsystems(const char *action)
{
    return {{action, "usb", "usb_device", BridgeNode, UsbDevice},
            {action, "usb", "usb_interface", {}, UsbDevice + "/1-3:1.0"},
            {action, "hid", {}, BridgeNode, HidDevice},
            {action, "input", {}, BridgeNode, HidDevice + "/input/input21"}};
}

// Why libudev would not listen to udev's group here, or empty. Its monitor
// subscribes only where udev runs (its control socket exists) or /dev is a
// devtmpfs, so that a container does not see the host's events.
QString udevMonitorRefusal()
{
    if (QFile::exists(QStringLiteral("/run/udev/control")))
        return QString();
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (mounts.open(QIODevice::ReadOnly)) {
        // "id parent dev root mountpoint options ... - type source options"
        for (const QByteArray &line : mounts.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            const int separator = fields.indexOf("-");
            if (fields.size() > 4 && fields.at(4) == "/dev" && separator > 0
                && separator + 1 < fields.size() && fields.at(separator + 1) == "devtmpfs")
                return QString();
        }
    }
    return QStringLiteral("libudev monitors listen to udev's events only where udev runs "
                          "(/run/udev/control) or /dev is a devtmpfs, and neither holds here");
}

} // namespace

// The bridge plug-in's udev monitor as it runs in the program: the test plays
// udev's daemon and sends device events on udev's netlink group, and the main
// window follows them. The test process has a network namespace of its own,
// so its events reach no other listener on this machine (and no real device
// event reaches the test).
class TestUdevHotplug : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SimLib> sim;
    std::unique_ptr<Widget> window;
    QObject *bridge = nullptr;
    IDmm *dmm = nullptr;
    int sender = -1;
    quint64 seqnum = 1000;

    bool enabled(const char *action) const
    {
        return requireChild<QAction>(window.get(), action)->isEnabled();
    }

    // Sends the bridge's hidraw arrival. Connect comes once the device list
    // is built again; a list built without the bridge rules that out.
    bool arrive()
    {
        QSignalSpy refreshed(bridge, SIGNAL(usbRefreshed(int)));
        send(hidraw("add"));
        return awaitUnless([this] { return enabled("actionConnect"); },
                           [&] { return !refreshed.isEmpty() && refreshed.last().at(0).toInt() < sim->bridgeCount(); },
                           5000);
    }

    void send(const UdevEvent &event)
    {
        const QByteArray message = event.message(++seqnum);
        sockaddr_nl group = {};
        group.nl_family = AF_NETLINK;
        group.nl_groups = UdevGroup;
        const ssize_t sent = sendto(sender, message.constData(), size_t(message.size()), 0,
                                    reinterpret_cast<const sockaddr *>(&group), sizeof group);
        // The copy for the kernel's own socket may be refused; the group's
        // listeners have theirs.
        QVERIFY2(sent == message.size() || (sent < 0 && errno == ECONNREFUSED),
                 qPrintable(QStringLiteral("sending a udev event: ") + QString::fromLocal8Bit(std::strerror(errno))));
    }

    static QString optionsPath()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml");
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (geteuid() != 0)
            QSKIP("Sending on udev's netlink group takes root, as udev's daemon runs; "
                  "libudev also drops events from any other user.");
        if (unshare(CLONE_NEWNET) != 0)
            QSKIP(qPrintable(QStringLiteral("No network namespace of its own for the test (%1): its udev "
                                            "events would reach every udev listener of this machine.")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        const QString refusal = udevMonitorRefusal();
        if (!refusal.isEmpty())
            QSKIP(qPrintable(refusal));
        sender = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
        if (sender < 0)
            QSKIP(qPrintable(QStringLiteral("This machine refuses a uevent netlink socket: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));

        // The window's bridge loads this same library file, so both see one
        // simulator; the simulator tells no one of plugs and unplugs, only the
        // udev events do.
        QFile::remove(optionsPath());
        sim = std::make_unique<SimLib>(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                       + Platform::vendorLibraryFileName());
        QVERIFY(sim->isLoaded());
        sim->reset(0);
        sim->setHotplugListener(nullptr, nullptr);
        window = std::make_unique<Widget>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QString lib = QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/");
        bridge = QPluginLoader(lib + pluginFileName("UartBridge")).instance();
        dmm = qobject_cast<IDmm *>(QPluginLoader(lib + pluginFileName("meter")).instance());
        QVERIFY(bridge && dmm);
        QVERIFY(!enabled("actionConnect"));
    }

    void cleanupTestCase()
    {
        window.reset();
        sim.reset();
        if (sender >= 0)
            ::close(sender);
        QFile::remove(optionsPath());
    }

    // Each test starts with no bridge, and ends with none connected.
    void init()
    {
        QVERIFY(qobject_cast<IUartBridge *>(bridge)->refreshDevices());
        QVERIFY(!enabled("actionConnect"));
    }

    void cleanup()
    {
        if (dmm->isOpen())
            requireChild<QAction>(window.get(), "actionDisconnect")->trigger();
        QTRY_VERIFY(!dmm->isOpen());
        sim->reset(0);
        sim->setHotplugListener(nullptr, nullptr);
    }

    // The bridge arrives: Connect becomes enabled. It is connected and
    // unplugged: the connection closes, and with no bridge left Connect is
    // disabled again.
    void arrivalAndRemovalOfTheBridge()
    {
        SignalLog log(bridge);
        const int id = sim->plug("A1", BridgeNode.constData());
        QVERIFY(arrive());
        QCOMPARE(log.events, (QStringList{"arrival", "usbRefreshed(1)"}));

        requireChild<QAction>(window.get(), "actionConnect")->trigger();
        QTRY_VERIFY(enabled("actionDisconnect"));
        QVERIFY(dmm->isOpen());

        QCOMPARE(sim->unplug(id), 0);
        send(hidraw("remove"));
        QTRY_VERIFY(log.events.contains(QLatin1String("removed")));
        QCOMPARE(log.events, (QStringList{"arrival", "usbRefreshed(1)", "opened", "closed", "removed",
                                          "usbRefreshed(0)"}));
        QTRY_VERIFY(!enabled("actionDisconnect"));
        QVERIFY(!enabled("actionConnect"));
        QVERIFY(!dmm->isOpen());
    }

    // While the bridge is connected, the events of its plug and unplug in
    // other subsystems, and a change of its hidraw node, come and go without
    // effect; the removal of its
    // hidraw node, sent last, is the first event the bridge acts on (events
    // arrive in the order they were sent).
    void otherSubsystemsChangeNothing()
    {
        const int id = sim->plug("A1", BridgeNode.constData());
        QVERIFY(arrive());
        requireChild<QAction>(window.get(), "actionConnect")->trigger();
        QTRY_VERIFY(dmm->isOpen());

        SignalLog log(bridge);
        for (const char *action : {"add", "change", "remove"}) {
            for (const UdevEvent &event : otherSubsystems(action))
                send(event);
        }
        send(hidraw("change"));
        QCOMPARE(sim->unplug(id), 0);
        send(hidraw("remove"));
        QTRY_VERIFY(log.events.contains(QLatin1String("removed")));
        QCOMPARE(log.events, (QStringList{"closed", "removed", "usbRefreshed(0)"}));
    }
};

QTEST_MAIN(TestUdevHotplug)
#include "tst_udevhotplug.moc"
