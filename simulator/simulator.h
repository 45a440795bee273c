#pragma once

#include "bytesource.h"
#include "faultplan.h"
#include "simbridge.h"
#include "simclock.h"
#include "simcontrol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The state of the simulated vendor library: the bridges, the open handles,
// the clock, injected failures and the hotplug listener. Every entry point
// runs through one of the guarded calls below, which hold the lock, count the
// call and apply an injected failure before the work itself.
class Simulator
{
public:
    static Simulator &instance();

    template<typename Work>
    std::int32_t call(int entry, Work &&work)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (const auto injected = faults.call(entry))
            return injected->status;
        return work();
    }

    // How much of a read or a write may happen, and the status it then ends
    // with (0: its own).
    struct Transfer
    {
        std::uint32_t maxBytes = UINT32_MAX;
        std::int32_t status = 0;
    };

    // A read or a write on the bridge behind an open handle: an injected
    // failure that lets some bytes through reaches the work as its Transfer.
    // `data` is what a write sends.
    template<typename Work>
    std::int32_t onTransfer(int entry, void *handle, Work &&work, std::string_view data = {})
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        const auto injected = faults.call(entry, data);
        if (injected && injected->bytes < 0)
            return injected->status;
        SimBridge *bridge = bridgeOf(handle);
        if (!bridge)
            return std::int32_t(SIM_INVALID_DEVICE_OBJECT);
        if (!bridge->plugged)
            return std::int32_t(SIM_DEVICE_IO_FAILED);
        Transfer transfer;
        if (injected)
            transfer = {std::uint32_t(injected->bytes), injected->status};
        return work(*bridge, transfer);
    }

    // Work on the plugged bridge with that device number.
    template<typename Work>
    std::int32_t onDevice(int entry, std::uint32_t deviceNum, std::uint16_t vid, std::uint16_t pid,
                          Work &&work)
    {
        return call(entry, [&] {
            SimBridge *bridge = deviceAt(deviceNum, vid, pid);
            return bridge ? work(*bridge) : std::int32_t(SIM_DEVICE_NOT_FOUND);
        });
    }

    // Work on the bridge behind an open handle that is still plugged.
    template<typename Work>
    std::int32_t onHandle(int entry, void *handle, Work &&work)
    {
        return call(entry, [&] {
            SimBridge *bridge = bridgeOf(handle);
            if (!bridge)
                return std::int32_t(SIM_INVALID_DEVICE_OBJECT);
            if (!bridge->plugged)
                return std::int32_t(SIM_DEVICE_IO_FAILED);
            return work(*bridge);
        });
    }

    // For use inside the guarded calls.
    SimBridge *bridgeOf(void *handle) const; // null unless an open handle
    std::uint32_t deviceCount(std::uint16_t vid, std::uint16_t pid) const;
    void *openHandle(SimBridge &bridge);
    bool closeHandle(void *handle); // false when it is not a handle
    std::int64_t nowUs() const { return clock.nowUs(); }
    // Blocks for ms of the simulator's time, as a vendor call that waits
    // out its time-out; a manual clock is moved on instead.
    void waitMs(std::uint32_t ms);
    double lineRate(const SimBridge &bridge) const;
    LineModel line(const SimBridge &bridge) const;

    // Control API.
    void reset(bool withDefaultBridge);
    int plug(const char *serial, const char *path, std::unique_ptr<ByteSource> source = nullptr);
    bool unplug(int id);
    bool setStrings(int id, const char *serial, const char *path);
    bool attachDefaultSource(int id);
    bool detachSource(int id);
    bool feed(int id, const std::uint8_t *data, std::uint32_t size);
    void setListener(SimCtl_HotplugListener listener, void *context);
    bool fail(const char *name, std::int32_t status, std::int32_t skip, std::int32_t count);
    bool failTransfer(const char *name, std::int32_t status, std::int32_t bytes, std::int32_t skip,
                      std::int32_t count);
    bool storeReading(int id);
    int storedReadings(int id) const;
    bool replug(int id);
    void clearFailures();
    bool setTimeScale(double factor);
    void useManualClock(bool on);
    void advanceClock(std::int64_t ms);
    std::int64_t nowMs() const;
    void setLineRate(std::uint32_t bytesPerSecond);
    int bridgeCount() const;
    int isOpen(int id) const;
    int callCount(const char *name) const;
    int pendingBytes(int id) const;
    bool setReceiveBuffer(int id, std::uint32_t bytes);
    std::int64_t droppedBytes(int id) const;
    std::int64_t sentReadings(int id) const;
    bool failWriteOf(const std::uint8_t *prefix, std::uint32_t size, std::int32_t status,
                     std::int32_t bytes, std::int32_t count);
    int takeWritten(int id, std::uint8_t *buffer, std::uint32_t capacity);
    bool uartConfig(int id, std::uint32_t *baudRate, std::uint8_t *dataBits, std::uint8_t *parity,
                    std::uint8_t *stopBits, std::uint8_t *flowControl) const;

    // For the control socket.
    struct BridgeState
    {
        int id;
        std::string serial;
        std::string path;
        bool plugged;
        bool open;
        int storedReadings; // -1: no instrument with a memory behind it
        std::int64_t droppedBytes; // lost to a full receive buffer
    };
    // The plugged bridges, and unplugged ones still open, in plug order.
    std::vector<BridgeState> bridgeStates() const;
    std::vector<FaultPlan::Failure> failures() const;
    int firstPlugged() const; // the id of device number 0, or -1

private:
    Simulator();
    ~Simulator();

    SimBridge *deviceAt(std::uint32_t deviceNum, std::uint16_t vid, std::uint16_t pid) const;
    SimBridge *find(int id) const;
    int addBridge(std::string serial, std::string path);
    void notify(bool arrived, const std::string &path);
    void dropHandles();

    mutable std::recursive_mutex mutex;
    SimClock clock;
    FaultPlan faults;
    std::map<int, std::unique_ptr<SimBridge>> bridges; // by id, plugged or not
    // Handles are numbers that are never reused, so a stale handle from before
    // a reset cannot alias a new one.
    std::map<std::uintptr_t, int> handles; // handle -> bridge id
    std::uintptr_t nextHandle = 1;
    int nextId = 0;
    std::uint32_t lineRateOverride = 0;
    SimCtl_HotplugListener listener = nullptr; // set by reset
    void *listenerContext = nullptr;
};
