/*
 * Holds what is needed to call the vendor library without linking to it. An Entry value selects
 * the exported name to look up and then the slot that keeps the resolved pointer, which the caller
 * casts to the matching Fn type. Nothing checks that cast, so an argument list or calling
 * convention that differs from the library's corrupts the call instead of failing to compile.
 */
#pragma once

#include <cstdint>

// The entry points of the bridge vendor's HID-to-UART library that this
// plug-in resolves, and the argument lists of those it calls. The library
// uses the Windows API calling convention on 32-bit Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define HIDUART_API __stdcall
#else
#define HIDUART_API
#endif

namespace HidUart {

using Status = std::int32_t;
using Handle = void *;

constexpr Status Success = 0;
// UartBridge::write also returns this itself when no device is open or Write is unresolved, so its
// callers see a library status either way.
constexpr Status InvalidDeviceObject = 3;

// Both ids go into the count, the string queries and the open call alike, because a device number
// is only meaningful within the list they filter.
constexpr std::uint16_t VendorId = 0x10C4;
constexpr std::uint16_t ProductId = 0xEA80;

// GetString options.
constexpr std::uint32_t PathString = 3;
constexpr std::uint32_t SerialString = 4;

// Order of resolution; the value indexes the names below.
enum Entry : int {
    // Values run on from 0 without gaps. An entry added or moved here needs the same change in
    // entryNames, or the entries after it resolve to the wrong functions.
    GetNumDevices,
    GetString,
    GetOpenedString,
    GetIndexedString,
    GetAttributes,
    GetOpenedAttributes,
    Open,
    Close,
    IsOpened,
    SetUartEnable,
    GetUartEnable,
    Read,
    Write,
    FlushBuffers,
    SetTimeouts,
    GetTimeouts,
    GetUartStatus,
    SetUartConfig,
    GetUartConfig,
    StartBreak,
    StopBreak,
    Reset,
    ReadLatch,
    WriteLatch,
    // The one entry whose exported name is more than HidUart_ plus the enumerator: it ends in _T.
    GetPartNumber,
    GetLibraryVersion,
    GetHidLibraryVersion,
    GetHidGuid,
    // Stays last: its value, 28, is the number of entries and sizes both the name and the pointer
    // arrays.
    EntryCount
};

// One name too many does not compile, but one too few does and leaves a null name at the end.
inline constexpr const char *entryNames[EntryCount] = {
    "HidUart_GetNumDevices",     "HidUart_GetString",         "HidUart_GetOpenedString",
    "HidUart_GetIndexedString",  "HidUart_GetAttributes",     "HidUart_GetOpenedAttributes",
    "HidUart_Open",              "HidUart_Close",             "HidUart_IsOpened",
    "HidUart_SetUartEnable",     "HidUart_GetUartEnable",     "HidUart_Read",
    "HidUart_Write",             "HidUart_FlushBuffers",      "HidUart_SetTimeouts",
    "HidUart_GetTimeouts",       "HidUart_GetUartStatus",     "HidUart_SetUartConfig",
    "HidUart_GetUartConfig",     "HidUart_StartBreak",        "HidUart_StopBreak",
    "HidUart_Reset",             "HidUart_ReadLatch",         "HidUart_WriteLatch",
    "HidUart_GetPartNumber_T",   "HidUart_GetLibraryVersion", "HidUart_GetHidLibraryVersion",
    "HidUart_GetHidGuid",
};

using GetNumDevicesFn = Status(HIDUART_API *)(std::uint32_t *numDevices, std::uint16_t vid,
                                              std::uint16_t pid);
using GetStringFn = Status(HIDUART_API *)(std::uint32_t deviceNum, std::uint16_t vid,
                                          std::uint16_t pid, char *deviceString,
                                          std::uint32_t options);
using OpenFn = Status(HIDUART_API *)(Handle *device, std::uint32_t deviceNum, std::uint16_t vid,
                                     std::uint16_t pid);
using CloseFn = Status(HIDUART_API *)(Handle device);
using ReadFn = Status(HIDUART_API *)(Handle device, std::uint8_t *buffer,
                                     std::uint32_t numBytesToRead, std::uint32_t *numBytesRead);
using WriteFn = Status(HIDUART_API *)(Handle device, std::uint8_t *buffer,
                                      std::uint32_t numBytesToWrite,
                                      std::uint32_t *numBytesWritten);
using FlushBuffersFn = Status(HIDUART_API *)(Handle device, std::int32_t flushTransmit,
                                             std::int32_t flushReceive);
using SetTimeoutsFn = Status(HIDUART_API *)(Handle device, std::uint32_t readTimeout,
                                            std::uint32_t writeTimeout);
using SetUartConfigFn = Status(HIDUART_API *)(Handle device, std::uint32_t baudRate,
                                              std::uint8_t dataBits, std::uint8_t parity,
                                              std::uint8_t stopBits, std::uint8_t flowControl);

} // namespace HidUart
