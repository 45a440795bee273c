// The bridge plug-in's device list built over hostile vendor strings: any
// number of simulated bridges with serial and path strings of any bytes and
// length (up to and past the vendor buffers, so without a terminating zero),
// and string or count queries failing part-way.
//
// Input: byte 0 bridge count (low 3 bits) and fault kind (next 2 bits),
// byte 1 the fault's skip count, then per bridge a length byte pair and that
// many serial bytes, the same for the path. Lengths are scaled so that the
// 260- and 512-byte buffers are reached and passed.
#include <iuartbridge.h>
#include <simcontrol.h>

#include <QCoreApplication>
#include <QLibrary>
#include <QPluginLoader>
#include <QSignalSpy>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Simulator
{
    decltype(&SimCtl_Reset) reset = nullptr;
    decltype(&SimCtl_Plug) plug = nullptr;
    decltype(&SimCtl_FailCall) failCall = nullptr;
};

QCoreApplication *application = nullptr;
IUartBridge *bridge = nullptr;
QSignalSpy *refreshed = nullptr;
Simulator sim;
QLibrary *simLibrary = nullptr;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

class Input
{
public:
    Input(const std::uint8_t *data, std::size_t size) : data(data), size(size) {}
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    std::string text(std::size_t scale)
    {
        const std::size_t wanted = (std::size_t(byte()) << 8 | byte()) % (scale * 3);
        const std::size_t n = std::min(wanted, size - std::min(pos, size));
        std::string s(reinterpret_cast<const char *>(data + pos), n);
        pos += n;
        // The vendor strings are C strings: what follows a zero byte is lost.
        return s.substr(0, s.find('\0'));
    }

private:
    const std::uint8_t *data;
    std::size_t size;
    std::size_t pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    application = new QCoreApplication(*argc, *argv);
    simLibrary = new QLibrary(QStringLiteral(MV_SIM_LIBRARY));
    require(simLibrary->load());
    sim.reset = reinterpret_cast<decltype(sim.reset)>(simLibrary->resolve("SimCtl_Reset"));
    sim.plug = reinterpret_cast<decltype(sim.plug)>(simLibrary->resolve("SimCtl_Plug"));
    sim.failCall = reinterpret_cast<decltype(sim.failCall)>(simLibrary->resolve("SimCtl_FailCall"));
    require(sim.reset && sim.plug && sim.failCall);

    QPluginLoader loader(QStringLiteral(MV_BRIDGE_PLUGIN));
    QObject *root = loader.instance();
    bridge = qobject_cast<IUartBridge *>(root);
    require(bridge);
    sim.reset(0);
    bridge->init(QStringLiteral(MV_SIM_LIBRARY));
    refreshed = new QSignalSpy(root, SIGNAL(usbRefreshed(int)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t head = in.byte();
    const int bridges = head & 7;
    const int fault = (head >> 3) & 3;
    const int skip = in.byte() % 16;

    sim.reset(0);
    int listable = 0;
    for (int i = 0; i < bridges; ++i) {
        const std::string serial = in.text(SIM_SERIAL_BUFFER);
        const std::string path = in.text(SIM_PATH_BUFFER);
        sim.plug(serial.c_str(), path.c_str());
        if (!serial.empty() && !path.empty())
            ++listable;
    }
    if (fault == 1)
        sim.failCall("HidUart_GetString", SIM_DEVICE_IO_FAILED, skip, 1 + skip % 3);
    else if (fault == 2)
        sim.failCall("HidUart_GetNumDevices", SIM_UNKNOWN_ERROR, 0, 1);

    refreshed->clear();
    const bool ok = bridge->refreshDevices();
    const int count = bridge->deviceCount();
    require(count >= 0 && count <= bridges);
    if (ok) {
        require(refreshed->count() == 1 && refreshed->first().first().toInt() == count);
    } else {
        require(refreshed->isEmpty() && count == 0);
    }
    if (fault == 0)
        require(ok && count == listable);
    return 0;
}
