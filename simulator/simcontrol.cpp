// The control API of the simulated library (see simcontrol.h).
#include "export.h"
#include "simulator.h"

#include "controlsocket.h"
#include "controlstart.h"

namespace {

Simulator &sim()
{
    return Simulator::instance();
}

std::int32_t result(bool ok)
{
    return ok ? 0 : -1;
}

} // namespace

SIM_EXPORT void SimCtl_Reset(std::int32_t withDefaultBridge)
{
    sim().reset(withDefaultBridge != 0);
}

SIM_EXPORT std::int32_t SimCtl_Plug(const char *serial, const char *path)
{
    return sim().plug(serial, path);
}

SIM_EXPORT std::int32_t SimCtl_Unplug(std::int32_t id)
{
    return result(sim().unplug(id));
}

SIM_EXPORT std::int32_t SimCtl_SetStrings(std::int32_t id, const char *serial, const char *path)
{
    return result(sim().setStrings(id, serial, path));
}

SIM_EXPORT std::int32_t SimCtl_AttachDefaultSource(std::int32_t id)
{
    return result(sim().attachDefaultSource(id));
}

SIM_EXPORT std::int32_t SimCtl_DetachSource(std::int32_t id)
{
    return result(sim().detachSource(id));
}

SIM_EXPORT std::int32_t SimCtl_StoreReading(std::int32_t id)
{
    return result(sim().storeReading(id));
}

SIM_EXPORT std::int32_t SimCtl_StoredReadings(std::int32_t id)
{
    return sim().storedReadings(id);
}

SIM_EXPORT std::int32_t SimCtl_Replug(std::int32_t id)
{
    return result(sim().replug(id));
}

SIM_EXPORT std::int32_t SimCtl_Feed(std::int32_t id, const std::uint8_t *data, std::uint32_t size)
{
    return result(sim().feed(id, data, size));
}

SIM_EXPORT void SimCtl_SetHotplugListener(SimCtl_HotplugListener listener, void *context)
{
    sim().setListener(listener, context);
}

SIM_EXPORT std::int32_t SimCtl_FailCall(const char *name, std::int32_t status, std::int32_t skip,
                                        std::int32_t count)
{
    return result(sim().fail(name, status, skip, count));
}

SIM_EXPORT std::int32_t SimCtl_FailTransfer(const char *name, std::int32_t status,
                                            std::int32_t bytes, std::int32_t skip,
                                            std::int32_t count)
{
    return result(sim().failTransfer(name, status, bytes, skip, count));
}

SIM_EXPORT std::int32_t SimCtl_FailWriteOf(const std::uint8_t *prefix, std::uint32_t size,
                                           std::int32_t status, std::int32_t bytes,
                                           std::int32_t count)
{
    return result(sim().failWriteOf(prefix, size, status, bytes, count));
}

SIM_EXPORT void SimCtl_ClearFailures(void)
{
    sim().clearFailures();
}

SIM_EXPORT std::int32_t SimCtl_SetTimeScale(double factor)
{
    return result(sim().setTimeScale(factor));
}

SIM_EXPORT void SimCtl_UseManualClock(std::int32_t on)
{
    sim().useManualClock(on != 0);
}

SIM_EXPORT void SimCtl_AdvanceClock(std::int64_t milliseconds)
{
    sim().advanceClock(milliseconds);
}

SIM_EXPORT std::int64_t SimCtl_Now(void)
{
    return sim().nowMs();
}

SIM_EXPORT void SimCtl_SetLineRate(std::uint32_t bytesPerSecond)
{
    sim().setLineRate(bytesPerSecond);
}

SIM_EXPORT std::int32_t SimCtl_BridgeCount(void)
{
    return sim().bridgeCount();
}

SIM_EXPORT std::int32_t SimCtl_IsOpen(std::int32_t id)
{
    return sim().isOpen(id);
}

SIM_EXPORT std::int32_t SimCtl_CallCount(const char *name)
{
    return sim().callCount(name);
}

SIM_EXPORT std::int32_t SimCtl_PendingBytes(std::int32_t id)
{
    return sim().pendingBytes(id);
}

SIM_EXPORT std::int32_t SimCtl_SetReceiveBuffer(std::int32_t id, std::uint32_t bytes)
{
    return result(sim().setReceiveBuffer(id, bytes));
}

SIM_EXPORT std::int64_t SimCtl_DroppedBytes(std::int32_t id)
{
    return sim().droppedBytes(id);
}

SIM_EXPORT std::int64_t SimCtl_SentReadings(std::int32_t id)
{
    return sim().sentReadings(id);
}

SIM_EXPORT std::int32_t SimCtl_TakeWritten(std::int32_t id, std::uint8_t *buffer,
                                           std::uint32_t capacity)
{
    return sim().takeWritten(id, buffer, capacity);
}

SIM_EXPORT std::int32_t SimCtl_UartConfig(std::int32_t id, std::uint32_t *baudRate,
                                          std::uint8_t *dataBits, std::uint8_t *parity,
                                          std::uint8_t *stopBits, std::uint8_t *flowControl)
{
    return result(sim().uartConfig(id, baudRate, dataBits, parity, stopBits, flowControl));
}

SIM_EXPORT std::int32_t SimCtl_StartControlSocket(void)
{
    return result(startControl());
}

SIM_EXPORT void SimCtl_StopControlSocket(void)
{
    stopControlSocket();
}
