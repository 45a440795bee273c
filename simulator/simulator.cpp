#include "simulator.h"

#include "bytesource.h"
#include "defaultsource.h"
#include "notifierdelivery.h"

#include <hiduartapi.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char *DefaultSerial = "HX402R-0001";
constexpr const char *DefaultPath = "/dev/hidraw0";

int entryOf(const char *name)
{
    if (!name)
        return -1;
    for (int i = 0; i < HidUart::EntryCount; ++i) {
        if (std::strcmp(HidUart::entryNames[i], name) == 0)
            return i;
    }
    return -1;
}

} // namespace

Simulator &Simulator::instance()
{
    static Simulator simulator;
    return simulator;
}

Simulator::Simulator()
{
    reset(true);
}

Simulator::~Simulator() = default;

std::uint32_t Simulator::deviceCount(std::uint16_t vid, std::uint16_t pid) const
{
    if (vid != HidUart::VendorId || pid != HidUart::ProductId)
        return 0;
    std::uint32_t count = 0;
    for (const auto &entry : bridges)
        count += entry.second->plugged ? 1 : 0;
    return count;
}

SimBridge *Simulator::deviceAt(std::uint32_t deviceNum, std::uint16_t vid, std::uint16_t pid) const
{
    if (vid != HidUart::VendorId || pid != HidUart::ProductId)
        return nullptr;
    for (const auto &entry : bridges) {
        if (entry.second->plugged && deviceNum-- == 0)
            return entry.second.get();
    }
    return nullptr;
}

SimBridge *Simulator::bridgeOf(void *handle) const
{
    const auto it = handles.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == handles.end() ? nullptr : find(it->second);
}

SimBridge *Simulator::find(int id) const
{
    const auto it = bridges.find(id);
    return it == bridges.end() ? nullptr : it->second.get();
}

void *Simulator::openHandle(SimBridge &bridge)
{
    const std::uintptr_t handle = nextHandle++;
    handles.emplace(handle, bridge.id);
    bridge.open = true;
    bridge.startLine(nowUs());
    return reinterpret_cast<void *>(handle);
}

bool Simulator::closeHandle(void *handle)
{
    const auto it = handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == handles.end())
        return false;
    if (SimBridge *bridge = find(it->second))
        bridge->open = false;
    handles.erase(it);
    return true;
}

double Simulator::lineRate(const SimBridge &bridge) const
{
    return lineRateOverride != 0 ? double(lineRateOverride) : bridge.config.bytesPerSecond();
}

LineModel Simulator::line(const SimBridge &bridge) const
{
    LineModel model;
    model.bytesPerSecond = lineRate(bridge);
    // A world sped up by the time scale fills the buffer as much faster, and
    // the host reads it on its own clock: the buffer holds the same stretch
    // of line time at any scale.
    model.receiveCapacity = bridge.fixedCapacity != 0
        ? bridge.fixedCapacity
        : std::size_t(double(SIM_RECEIVE_FIFO) * std::max(1.0, clock.scaleFactor()));
    return model;
}

void Simulator::dropHandles()
{
    handles.clear();
}

int Simulator::addBridge(std::string serial, std::string path)
{
    const int id = nextId++;
    bridges.emplace(id, std::make_unique<SimBridge>(id, std::move(serial), std::move(path)));
    return id;
}

void Simulator::reset(bool withDefaultBridge)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    dropHandles();
    bridges.clear();
    nextId = 0;
    faults.reset();
    clock.reset();
    lineRateOverride = 0;
    listener = &deliverToNotifier;
    listenerContext = nullptr;
    if (withDefaultBridge) {
        const int id = addBridge(DefaultSerial, DefaultPath);
        find(id)->setSource(makeDefaultSource());
    }
}

void Simulator::notify(bool arrived, const std::string &path)
{
    SimCtl_HotplugListener current;
    void *context;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        current = listener;
        context = listenerContext;
    }
    if (current)
        current(context, arrived ? 1 : 0, path.c_str());
}

int Simulator::plug(const char *serial, const char *path, std::unique_ptr<ByteSource> source)
{
    int id;
    std::string pathCopy;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        id = nextId;
        addBridge(serial ? serial : "SIM" + std::to_string(id),
                  path ? path : "/dev/hidraw" + std::to_string(id));
        find(id)->setSource(std::move(source));
        pathCopy = find(id)->path;
    }
    notify(true, pathCopy);
    return id;
}

bool Simulator::unplug(int id)
{
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        SimBridge *bridge = find(id);
        if (!bridge || !bridge->plugged)
            return false;
        bridge->plugged = false;
        path = bridge->path;
    }
    notify(false, path);
    return true;
}

bool Simulator::replug(int id)
{
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        SimBridge *bridge = find(id);
        if (!bridge || bridge->plugged)
            return false;
        bridge->plugged = true;
        path = bridge->path;
    }
    notify(true, path);
    return true;
}

bool Simulator::setStrings(int id, const char *serial, const char *path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    SimBridge *bridge = find(id);
    if (!bridge)
        return false;
    if (serial)
        bridge->serial = serial;
    if (path)
        bridge->path = path;
    return true;
}

bool Simulator::attachDefaultSource(int id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    SimBridge *bridge = find(id);
    if (bridge)
        bridge->setSource(makeDefaultSource());
    return bridge != nullptr;
}

bool Simulator::detachSource(int id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    SimBridge *bridge = find(id);
    if (bridge)
        bridge->setSource(nullptr);
    return bridge != nullptr;
}

bool Simulator::feed(int id, const std::uint8_t *data, std::uint32_t size)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    SimBridge *bridge = find(id);
    if (!bridge || (!data && size > 0))
        return false;
    // The line was idle until now: that time carries nothing.
    if (bridge->open)
        bridge->carry(nowUs(), line(*bridge));
    bridge->feed(data, size);
    return true;
}

void Simulator::setListener(SimCtl_HotplugListener newListener, void *context)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    listener = newListener;
    listenerContext = context;
}

bool Simulator::fail(const char *name, std::int32_t status, std::int32_t skip, std::int32_t count)
{
    const int entry = entryOf(name);
    if (entry < 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    faults.fail(entry, status, skip, count);
    return true;
}

bool Simulator::failTransfer(const char *name, std::int32_t status, std::int32_t bytes,
                             std::int32_t skip, std::int32_t count)
{
    const int entry = entryOf(name);
    if ((entry != HidUart::Read && entry != HidUart::Write) || bytes < 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    faults.fail(entry, status, skip, count, bytes);
    return true;
}

bool Simulator::storeReading(int id)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    SimBridge *bridge = find(id);
    return bridge && bridge->store(nowUs());
}

int Simulator::storedReadings(int id) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const SimBridge *bridge = find(id);
    return bridge ? bridge->storedReadings() : -1;
}

void Simulator::waitMs(std::uint32_t ms)
{
    clock.waitUs(std::int64_t(ms) * 1000);
}

void Simulator::clearFailures()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    faults.clearFailures();
}

bool Simulator::setTimeScale(double factor)
{
    if (!(factor > 0))
        return false;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    clock.setScale(factor);
    return true;
}

void Simulator::useManualClock(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    clock.setManual(on);
}

void Simulator::advanceClock(std::int64_t ms)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    clock.advanceUs(ms * 1000);
}

std::int64_t Simulator::nowMs() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return clock.nowUs() / 1000;
}

void Simulator::setLineRate(std::uint32_t bytesPerSecond)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    lineRateOverride = bytesPerSecond;
}

int Simulator::bridgeCount() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return int(deviceCount(HidUart::VendorId, HidUart::ProductId));
}

int Simulator::isOpen(int id) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const SimBridge *bridge = find(id);
    if (!bridge || !bridge->plugged)
        return -1;
    return bridge->open ? 1 : 0;
}

int Simulator::callCount(const char *name) const
{
    const int entry = entryOf(name);
    if (entry < 0)
        return -1;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return faults.calls(entry);
}

int Simulator::pendingBytes(int id) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const SimBridge *bridge = find(id);
    return bridge ? int(bridge->pending()) : -1;
}

bool Simulator::setReceiveBuffer(int id, std::uint32_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    SimBridge *bridge = find(id);
    if (!bridge)
        return false;
    // What the line carried so far met the old buffer.
    if (bridge->open)
        bridge->carry(nowUs(), line(*bridge));
    bridge->fixedCapacity = bytes;
    return true;
}

std::int64_t Simulator::droppedBytes(int id) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const SimBridge *bridge = find(id);
    return bridge ? bridge->droppedBytes() : -1;
}

std::int64_t Simulator::sentReadings(int id) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const SimBridge *bridge = find(id);
    return bridge ? bridge->sentReadings() : -1;
}

bool Simulator::failWriteOf(const std::uint8_t *prefix, std::uint32_t size, std::int32_t status,
                            std::int32_t bytes, std::int32_t count)
{
    if (!prefix || size == 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    faults.fail(HidUart::Write, status, 0, count, bytes,
                std::string(reinterpret_cast<const char *>(prefix), size));
    return true;
}

int Simulator::takeWritten(int id, std::uint8_t *buffer, std::uint32_t capacity)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    SimBridge *bridge = find(id);
    if (!bridge)
        return -1;
    return buffer ? int(bridge->takeWritten(buffer, capacity)) : 0;
}

bool Simulator::uartConfig(int id, std::uint32_t *baudRate, std::uint8_t *dataBits,
                           std::uint8_t *parity, std::uint8_t *stopBits,
                           std::uint8_t *flowControl) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const SimBridge *bridge = find(id);
    if (!bridge)
        return false;
    const UartConfig &config = bridge->config;
    if (baudRate)
        *baudRate = config.baudRate;
    if (dataBits)
        *dataBits = config.dataBits;
    if (parity)
        *parity = config.parity;
    if (stopBits)
        *stopBits = config.stopBits;
    if (flowControl)
        *flowControl = config.flowControl;
    return true;
}

std::vector<Simulator::BridgeState> Simulator::bridgeStates() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    std::vector<BridgeState> states;
    for (const auto &entry : bridges) {
        const SimBridge &bridge = *entry.second;
        if (!bridge.plugged && !bridge.open)
            continue;
        states.push_back({bridge.id, bridge.serial, bridge.path, bridge.plugged, bridge.open,
                          bridge.storedReadings(), bridge.droppedBytes()});
    }
    return states;
}

std::vector<FaultPlan::Failure> Simulator::failures() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return faults.failures();
}

int Simulator::firstPlugged() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const SimBridge *bridge = deviceAt(0, HidUart::VendorId, HidUart::ProductId);
    return bridge ? bridge->id : -1;
}
