// The vendor entry points of the simulated HID-to-UART library.
#include "export.h"
#include "simulator.h"

#include <hiduartapi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

using HidUart::Handle;
using HidUart::Status;

namespace {

Simulator &sim()
{
    return Simulator::instance();
}

Status ok()
{
    return SIM_SUCCESS;
}

// Copies a string into a caller's buffer of `size` bytes; the terminating
// zero only when it fits.
void copyString(const std::string &text, char *out, std::size_t size)
{
    const std::size_t n = std::min(text.size(), size);
    std::memcpy(out, text.data(), n);
    if (n < size)
        out[n] = '\0';
}

Status writeString(const SimBridge &bridge, char *out, std::uint32_t option)
{
    if (!out)
        return SIM_INVALID_PARAMETER;
    switch (option) {
    case 1:
        copyString("10C4", out, SIM_SERIAL_BUFFER);
        return ok();
    case 2:
        copyString("EA80", out, SIM_SERIAL_BUFFER);
        return ok();
    case 3:
        copyString(bridge.path, out, SIM_PATH_BUFFER);
        return ok();
    case 4:
        copyString(bridge.serial, out, SIM_SERIAL_BUFFER);
        return ok();
    case 5:
        copyString("Simulated bridge", out, SIM_SERIAL_BUFFER);
        return ok();
    case 6:
        copyString("HID-to-UART bridge", out, SIM_SERIAL_BUFFER);
        return ok();
    default:
        return SIM_INVALID_PARAMETER;
    }
}

Status attributes(std::uint16_t *vid, std::uint16_t *pid, std::uint16_t *releaseNumber)
{
    if (!vid || !pid || !releaseNumber)
        return SIM_INVALID_PARAMETER;
    *vid = HidUart::VendorId;
    *pid = HidUart::ProductId;
    *releaseNumber = 0x0100;
    return ok();
}

Status version(std::uint8_t *major, std::uint8_t *minor, std::int32_t *release)
{
    if (!major || !minor || !release)
        return SIM_INVALID_PARAMETER;
    *major = 1;
    *minor = 0;
    *release = 0;
    return ok();
}

} // namespace

SIM_EXPORT Status HIDUART_API HidUart_GetNumDevices(std::uint32_t *numDevices, std::uint16_t vid,
                                                    std::uint16_t pid)
{
    return sim().call(HidUart::GetNumDevices, [&] {
        if (!numDevices)
            return Status(SIM_INVALID_PARAMETER);
        *numDevices = sim().deviceCount(vid, pid);
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetString(std::uint32_t deviceNum, std::uint16_t vid,
                                                std::uint16_t pid, char *deviceString,
                                                std::uint32_t options)
{
    return sim().onDevice(HidUart::GetString, deviceNum, vid, pid, [&](SimBridge &bridge) {
        return writeString(bridge, deviceString, options);
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetOpenedString(Handle device, char *deviceString,
                                                      std::uint32_t options)
{
    return sim().onHandle(HidUart::GetOpenedString, device, [&](SimBridge &bridge) {
        return writeString(bridge, deviceString, options);
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetIndexedString(std::uint32_t deviceNum, std::uint16_t vid,
                                                       std::uint16_t pid, std::uint32_t stringIndex,
                                                       char *deviceString)
{
    return sim().onDevice(HidUart::GetIndexedString, deviceNum, vid, pid, [&](SimBridge &bridge) {
        // String descriptors 1, 2 and 3: manufacturer, product, serial number.
        static const std::uint32_t options[] = {5, 6, 4};
        if (stringIndex < 1 || stringIndex > 3)
            return Status(SIM_INVALID_PARAMETER);
        return writeString(bridge, deviceString, options[stringIndex - 1]);
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetAttributes(std::uint32_t deviceNum, std::uint16_t vid,
                                                    std::uint16_t pid, std::uint16_t *deviceVid,
                                                    std::uint16_t *devicePid,
                                                    std::uint16_t *releaseNumber)
{
    return sim().onDevice(HidUart::GetAttributes, deviceNum, vid, pid, [&](SimBridge &) {
        return attributes(deviceVid, devicePid, releaseNumber);
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetOpenedAttributes(Handle device, std::uint16_t *deviceVid,
                                                          std::uint16_t *devicePid,
                                                          std::uint16_t *releaseNumber)
{
    return sim().onHandle(HidUart::GetOpenedAttributes, device, [&](SimBridge &) {
        return attributes(deviceVid, devicePid, releaseNumber);
    });
}

SIM_EXPORT Status HIDUART_API HidUart_Open(Handle *device, std::uint32_t deviceNum,
                                           std::uint16_t vid, std::uint16_t pid)
{
    return sim().onDevice(HidUart::Open, deviceNum, vid, pid, [&](SimBridge &bridge) {
        if (!device)
            return Status(SIM_INVALID_HANDLE);
        if (bridge.open)
            return Status(SIM_DEVICE_ACCESS_ERROR);
        *device = sim().openHandle(bridge);
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_Close(Handle device)
{
    // Closing works on an unplugged bridge too: it frees the handle.
    return sim().call(HidUart::Close, [&] {
        return sim().closeHandle(device) ? ok() : Status(SIM_INVALID_DEVICE_OBJECT);
    });
}

SIM_EXPORT Status HIDUART_API HidUart_IsOpened(Handle device, std::int32_t *opened)
{
    return sim().call(HidUart::IsOpened, [&] {
        if (!opened)
            return Status(SIM_INVALID_PARAMETER);
        const SimBridge *bridge = sim().bridgeOf(device);
        *opened = bridge && bridge->plugged ? 1 : 0;
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_SetUartEnable(Handle device, std::int32_t enable)
{
    return sim().onHandle(HidUart::SetUartEnable, device, [&](SimBridge &bridge) {
        bridge.uartEnabled = enable != 0;
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetUartEnable(Handle device, std::int32_t *enable)
{
    return sim().onHandle(HidUart::GetUartEnable, device, [&](SimBridge &bridge) {
        if (!enable)
            return Status(SIM_INVALID_PARAMETER);
        *enable = bridge.uartEnabled ? 1 : 0;
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_Read(Handle device, std::uint8_t *buffer,
                                           std::uint32_t numBytesToRead,
                                           std::uint32_t *numBytesRead)
{
    return sim().onTransfer(HidUart::Read, device, [&](SimBridge &bridge, const Simulator::Transfer &transfer) {
        if (!buffer || !numBytesRead)
            return Status(SIM_INVALID_PARAMETER);
        if (numBytesToRead < 1 || numBytesToRead > SIM_MAX_READ_SIZE)
            return Status(SIM_INVALID_REQUEST_LENGTH);
        const std::uint32_t count = std::uint32_t(bridge.read(
            buffer, std::min(numBytesToRead, transfer.maxBytes), sim().nowUs(), sim().line(bridge)));
        *numBytesRead = count;
        if (transfer.status != SIM_SUCCESS)
            return Status(transfer.status);
        // The read time-out is never waited for: what has arrived is all.
        return count < numBytesToRead ? Status(SIM_READ_TIMED_OUT) : ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_Write(Handle device, std::uint8_t *buffer,
                                            std::uint32_t numBytesToWrite,
                                            std::uint32_t *numBytesWritten)
{
    return sim().onTransfer(HidUart::Write, device, [&](SimBridge &bridge, const Simulator::Transfer &transfer) {
        if (!buffer || !numBytesWritten)
            return Status(SIM_INVALID_PARAMETER);
        if (numBytesToWrite < 1 || numBytesToWrite > SIM_MAX_WRITE_SIZE)
            return Status(SIM_INVALID_REQUEST_LENGTH);
        const std::uint32_t count = std::min(numBytesToWrite, transfer.maxBytes);
        bridge.write(buffer, count, sim().nowUs());
        *numBytesWritten = count;
        // A write that times out has waited for the whole write time-out.
        if (transfer.status == SIM_WRITE_TIMED_OUT)
            sim().waitMs(bridge.writeTimeoutMs);
        return Status(transfer.status);
    }, buffer ? std::string_view(reinterpret_cast<const char *>(buffer), numBytesToWrite) : std::string_view());
}

SIM_EXPORT Status HIDUART_API HidUart_FlushBuffers(Handle device, std::int32_t flushTransmit,
                                                   std::int32_t flushReceive)
{
    // Writes reach the device at once, so there is never anything to flush
    // on the transmit side.
    (void)flushTransmit;
    return sim().onHandle(HidUart::FlushBuffers, device, [&](SimBridge &bridge) {
        if (flushReceive)
            bridge.flushReceive(sim().nowUs());
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_SetTimeouts(Handle device, std::uint32_t readTimeout,
                                                  std::uint32_t writeTimeout)
{
    return sim().onHandle(HidUart::SetTimeouts, device, [&](SimBridge &bridge) {
        bridge.readTimeoutMs = readTimeout;
        bridge.writeTimeoutMs = writeTimeout;
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetTimeouts(Handle device, std::uint32_t *readTimeout,
                                                  std::uint32_t *writeTimeout)
{
    return sim().onHandle(HidUart::GetTimeouts, device, [&](SimBridge &bridge) {
        if (!readTimeout || !writeTimeout)
            return Status(SIM_INVALID_PARAMETER);
        *readTimeout = bridge.readTimeoutMs;
        *writeTimeout = bridge.writeTimeoutMs;
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetUartStatus(Handle device, std::uint16_t *transmitFifoSize,
                                                    std::uint16_t *receiveFifoSize,
                                                    std::uint8_t *errorStatus,
                                                    std::uint8_t *lineBreakStatus)
{
    return sim().onHandle(HidUart::GetUartStatus, device, [&](SimBridge &bridge) {
        if (!transmitFifoSize || !receiveFifoSize || !errorStatus || !lineBreakStatus)
            return Status(SIM_INVALID_PARAMETER);
        *transmitFifoSize = 0;
        *receiveFifoSize = std::uint16_t(std::min<std::size_t>(bridge.receivedSize(), 0xFFFF));
        *errorStatus = 0;
        *lineBreakStatus = 0;
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_SetUartConfig(Handle device, std::uint32_t baudRate,
                                                    std::uint8_t dataBits, std::uint8_t parity,
                                                    std::uint8_t stopBits, std::uint8_t flowControl)
{
    return sim().onHandle(HidUart::SetUartConfig, device, [&](SimBridge &bridge) {
        const UartConfig config{baudRate, dataBits, parity, stopBits, flowControl};
        if (!config.isValid())
            return Status(SIM_INVALID_PARAMETER);
        // Bytes already on the line arrive at the old rate.
        bridge.carry(sim().nowUs(), sim().line(bridge));
        bridge.config = config;
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetUartConfig(Handle device, std::uint32_t *baudRate,
                                                    std::uint8_t *dataBits, std::uint8_t *parity,
                                                    std::uint8_t *stopBits,
                                                    std::uint8_t *flowControl)
{
    return sim().onHandle(HidUart::GetUartConfig, device, [&](SimBridge &bridge) {
        if (!baudRate || !dataBits || !parity || !stopBits || !flowControl)
            return Status(SIM_INVALID_PARAMETER);
        *baudRate = bridge.config.baudRate;
        *dataBits = bridge.config.dataBits;
        *parity = bridge.config.parity;
        *stopBits = bridge.config.stopBits;
        *flowControl = bridge.config.flowControl;
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_StartBreak(Handle device, std::uint8_t duration)
{
    (void)duration;
    return sim().onHandle(HidUart::StartBreak, device, [](SimBridge &) { return ok(); });
}

SIM_EXPORT Status HIDUART_API HidUart_StopBreak(Handle device)
{
    return sim().onHandle(HidUart::StopBreak, device, [](SimBridge &) { return ok(); });
}

SIM_EXPORT Status HIDUART_API HidUart_Reset(Handle device)
{
    return sim().onHandle(HidUart::Reset, device, [](SimBridge &) { return ok(); });
}

SIM_EXPORT Status HIDUART_API HidUart_ReadLatch(Handle device, std::uint16_t *latchValue)
{
    return sim().onHandle(HidUart::ReadLatch, device, [&](SimBridge &bridge) {
        if (!latchValue)
            return Status(SIM_INVALID_PARAMETER);
        *latchValue = bridge.latch;
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_WriteLatch(Handle device, std::uint16_t latchValue,
                                                 std::uint16_t latchMask)
{
    return sim().onHandle(HidUart::WriteLatch, device, [&](SimBridge &bridge) {
        bridge.latch = std::uint16_t((bridge.latch & ~latchMask) | (latchValue & latchMask));
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetPartNumber_T(Handle device, std::uint8_t *partNumber,
                                                      std::uint8_t *deviceVersion)
{
    return sim().onHandle(HidUart::GetPartNumber, device, [&](SimBridge &) {
        if (!partNumber || !deviceVersion)
            return Status(SIM_INVALID_PARAMETER);
        *partNumber = 0x0A;
        *deviceVersion = 1;
        return ok();
    });
}

SIM_EXPORT Status HIDUART_API HidUart_GetLibraryVersion(std::uint8_t *major, std::uint8_t *minor,
                                                        std::int32_t *release)
{
    return sim().call(HidUart::GetLibraryVersion, [&] { return version(major, minor, release); });
}

SIM_EXPORT Status HIDUART_API HidUart_GetHidLibraryVersion(std::uint8_t *major, std::uint8_t *minor,
                                                           std::int32_t *release)
{
    return sim().call(HidUart::GetHidLibraryVersion,
                      [&] { return version(major, minor, release); });
}

SIM_EXPORT Status HIDUART_API HidUart_GetHidGuid(void *guid)
{
    return sim().call(HidUart::GetHidGuid, [&] {
        if (!guid)
            return Status(SIM_INVALID_PARAMETER);
        // {4D1E55B2-F16F-11CF-88CB-001111000030} in its in-memory layout.
        static const std::uint8_t hidClass[16] = {0xB2, 0x55, 0x1E, 0x4D, 0x6F, 0xF1, 0xCF, 0x11,
                                                  0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30};
        std::memcpy(guid, hidClass, sizeof hidClass);
        return ok();
    });
}

// The argument lists the bridge plug-in calls with.
static_assert(std::is_same_v<decltype(&HidUart_GetNumDevices), HidUart::GetNumDevicesFn>);
static_assert(std::is_same_v<decltype(&HidUart_GetString), HidUart::GetStringFn>);
static_assert(std::is_same_v<decltype(&HidUart_Open), HidUart::OpenFn>);
static_assert(std::is_same_v<decltype(&HidUart_Close), HidUart::CloseFn>);
static_assert(std::is_same_v<decltype(&HidUart_Read), HidUart::ReadFn>);
static_assert(std::is_same_v<decltype(&HidUart_Write), HidUart::WriteFn>);
static_assert(std::is_same_v<decltype(&HidUart_FlushBuffers), HidUart::FlushBuffersFn>);
static_assert(std::is_same_v<decltype(&HidUart_SetTimeouts), HidUart::SetTimeoutsFn>);
static_assert(std::is_same_v<decltype(&HidUart_SetUartConfig), HidUart::SetUartConfigFn>);
