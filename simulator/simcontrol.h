#pragma once

/*
 * Control API of the simulated HID-to-UART vendor library.
 *
 * The simulated library (libSLABHIDtoUART.so) exports the HidUart_* entry
 * points that the bridge plug-in loads, plus the SimCtl_* functions below.
 * Tests reach them through the same loaded library: open the library file
 * with QLibrary (or dlopen) under the same path that the bridge was given and
 * resolve the names; both then see one simulator state. tests/simulator/
 * simlib.h wraps this for Qt tests.
 *
 * The simulator holds a set of plugged bridges, all with vendor id 0x10C4 and
 * product id 0xEA80. Each has a stable id (returned by SimCtl_Plug, the
 * default bridge is id 0), a serial string, a device path and optionally a
 * byte source (the instrument). Device numbers used by HidUart_* are the
 * positions of the plugged bridges in plug order, so they shift when an
 * earlier bridge is unplugged; ids never do.
 *
 * Line model. While a bridge is open, bytes travel from the device to the
 * bridge's receive buffer at the line's rate: baud rate / bits per frame
 * (start bit + data bits + parity bit + stop bits) of the UART
 * configuration, 9600 baud 8N1 = 960 bytes a second by default. Each
 * HidUart_Read first moves what the line carried since the previous read
 * (fed bytes first, then bytes from the byte source), then returns at most
 * the requested number of bytes from the receive buffer, at once (the read
 * time-out is stored but never waited for); when that is fewer bytes than
 * asked for, it returns SIM_READ_TIMED_OUT with the count of those it did
 * read, as the vendor's library does. A silent line carries nothing: idle
 * time is not saved up. Bytes that reach a closed bridge are lost. Opening a
 * bridge and flushing its receive buffer restart the line.
 *
 * The receive buffer is bounded like the bridge chip's receive FIFO:
 * SIM_RECEIVE_FIFO bytes, the CP2110 data sheet's 480-byte receive buffer.
 * Under SimCtl_SetTimeScale it holds that many bytes times the factor (the
 * same stretch of line time, since the world fills it that much faster while
 * the host still reads it on its own clock). Bytes that arrive while it is
 * full are dropped, whole frames or parts of them, and counted
 * (SimCtl_DroppedBytes); the device goes on sending as it would.
 *
 * HidUart_Write hands the bytes to the device at once and reports them all
 * written. A read of 0 or more than SIM_MAX_READ_SIZE bytes, and a write of
 * 0 or more than SIM_MAX_WRITE_SIZE, are refused with
 * SIM_INVALID_REQUEST_LENGTH. Time-outs and short counts come from
 * SimCtl_FailTransfer.
 *
 * Status codes returned by HidUart_* (32-bit, 0 = success):
 */
#define SIM_SUCCESS 0x00
#define SIM_DEVICE_NOT_FOUND 0x01    /* no such device number */
#define SIM_INVALID_HANDLE 0x02      /* null handle pointer */
#define SIM_INVALID_DEVICE_OBJECT 0x03 /* not a handle of an open device */
#define SIM_INVALID_PARAMETER 0x04   /* bad option, null buffer, bad config */
#define SIM_INVALID_REQUEST_LENGTH 0x05 /* read or write length out of range */
#define SIM_READ_ERROR 0x10          /* the read failed (injected only) */
#define SIM_WRITE_ERROR 0x11         /* the write failed (injected only) */
#define SIM_READ_TIMED_OUT 0x12      /* fewer bytes arrived than asked; the count says how many */
#define SIM_WRITE_TIMED_OUT 0x13     /* not all bytes went out within the write time-out */
#define SIM_DEVICE_IO_FAILED 0x14    /* the bridge behind the handle was unplugged */
#define SIM_DEVICE_ACCESS_ERROR 0x15 /* the bridge is already open */
#define SIM_UNKNOWN_ERROR 0xFF       /* the default status of an injected failure */

/*
 * HidUart_GetString writes at most SIM_SERIAL_BUFFER bytes for every option
 * but the device path (option 3), which gets at most SIM_PATH_BUFFER bytes.
 * A string that long or longer fills the buffer with no terminating zero.
 * Options: 1 vendor id, 2 product id, 3 device path, 4 serial number,
 * 5 manufacturer, 6 product; others are SIM_INVALID_PARAMETER.
 */
#define SIM_SERIAL_BUFFER 260
#define SIM_PATH_BUFFER 512

/* The bridge's receive buffer at time scale 1, in bytes. */
#define SIM_RECEIVE_FIFO 480

/* Largest lengths of one read and one write. */
#define SIM_MAX_READ_SIZE 32768
#define SIM_MAX_WRITE_SIZE 4096

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Called after a bridge was plugged (arrived = 1) or unplugged (arrived = 0),
 * on the thread that called SimCtl_Plug or SimCtl_Unplug, with no simulator
 * lock held (it may call back into the library).
 *
 * The default listener plays the operating system: it hands the change to
 * the bridge plug-in's notifier window (a device-interface arrival or
 * removal with that path), so that plugging and unplugging here reach the
 * bridge as on real hardware, within the SimCtl_Plug/SimCtl_Unplug call when
 * made on the GUI thread, queued to the GUI thread otherwise. */
typedef void (*SimCtl_HotplugListener)(void *context, int32_t arrived, const char *path);

/* --- Set-up --------------------------------------------------------------- */

/* Back to the start state: no failures, real clock at time scale 1, line rate
 * from the UART configuration, call counts zero, open handles invalidated,
 * the default hotplug listener; with withDefaultBridge, one bridge (id 0, the
 * default strings and the default byte source), else none. No listener call. */
void SimCtl_Reset(int32_t withDefaultBridge);

/* Plugs a new bridge with no byte source; NULL strings get generated ones
 * ("SIM<id>", "/dev/hidraw<id>"). Returns its id. Calls the listener. */
int32_t SimCtl_Plug(const char *serial, const char *path);

/* Unplugs a bridge: it leaves the device list; an open handle to it stays
 * allocated until HidUart_Close, and every other call on it fails with
 * SIM_DEVICE_IO_FAILED. Calls the listener with its path. Returns 0, or -1
 * for an unknown id. */
int32_t SimCtl_Unplug(int32_t id);

/* Plugs an unplugged bridge in again, with its strings and the device behind
 * it (the same instrument, its memory kept). Calls the listener. Returns 0,
 * or -1 for an unknown id or a bridge that is plugged. */
int32_t SimCtl_Replug(int32_t id);

/* Replaces the strings (NULL keeps one). Returns 0, or -1 for an unknown id. */
int32_t SimCtl_SetStrings(int32_t id, const char *serial, const char *path);

/* Puts the device that the simulated instrument provides behind a bridge
 * (replacing any byte source; it may be none). Returns 0, or -1. */
int32_t SimCtl_AttachDefaultSource(int32_t id);

/* Removes the byte source, leaving the bridge silent. Returns 0, or -1. */
int32_t SimCtl_DetachSource(int32_t id);

/* Presses the store key of the device behind a bridge, plugged or not, open
 * or not: the simulated instrument keeps the resistance reading it shows in
 * its memory. Returns 0, or -1 for an unknown id, a bridge without a device,
 * or a device that has nothing to store (a voltage reading, browsing its
 * memory, memory full). */
int32_t SimCtl_StoreReading(int32_t id);

/* Readings in the memory of the device behind a bridge; -1 for an unknown id
 * or a bridge whose device has no memory (or no device). */
int32_t SimCtl_StoredReadings(int32_t id);

/* The device sends these bytes now: they queue ahead of the byte source and
 * cross the line at its rate while the bridge is open. Returns 0, or -1. */
int32_t SimCtl_Feed(int32_t id, const uint8_t *data, uint32_t size);

/* Replaces the hotplug listener; NULL delivers plugs and unplugs nowhere (a
 * test then hands device changes to the notifier itself). SimCtl_Reset
 * restores the default. */
void SimCtl_SetHotplugListener(SimCtl_HotplugListener listener, void *context);

/* --- Fault injection -------------------------------------------------------- */

/* Makes a HidUart_* entry point fail: its next `skip` calls work, then
 * `count` calls (-1: all until cleared) return `status` with no effect (out
 * arguments untouched, no bytes consumed or sent). Replaces an earlier
 * failure of that name. Returns 0, or -1 for a name that is not an entry
 * point. */
int32_t SimCtl_FailCall(const char *name, int32_t status, int32_t skip, int32_t count);

/* Makes HidUart_Read or HidUart_Write fail part-way: its next `skip` calls
 * work, then `count` calls (-1: all until cleared) move at most `bytes` bytes
 * (a read hands out at most that many of those that arrived, the rest stay
 * in the receive buffer; a write sends the first `bytes` of its bytes to the
 * device), set the count to the bytes moved and return `status`. A write
 * failing with SIM_WRITE_TIMED_OUT first waits the write time-out set with
 * HidUart_SetTimeouts, on the simulator's clock. Replaces an earlier failure
 * of that name. Returns 0, or -1 for another name or a negative `bytes`. */
int32_t SimCtl_FailTransfer(const char *name, int32_t status, int32_t bytes, int32_t skip,
                            int32_t count);

/* Makes the next `count` writes (-1: all until cleared) whose bytes begin
 * with the `size` bytes at `prefix` fail as SimCtl_FailTransfer describes,
 * moving at most `bytes` bytes (-1: no effect at all, as SimCtl_FailCall);
 * other writes work and are not counted. Replaces an earlier failure of
 * HidUart_Write. Returns 0, or -1 for an empty prefix. */
int32_t SimCtl_FailWriteOf(const uint8_t *prefix, uint32_t size, int32_t status, int32_t bytes,
                           int32_t count);

/* Removes all injected failures. */
void SimCtl_ClearFailures(void);

/* --- Time ------------------------------------------------------------------- */

/* Real clock running `factor` times as fast (factor > 0; 1 is real time). The
 * line and the byte source both follow this clock. Returns 0, or -1. */
int32_t SimCtl_SetTimeScale(double factor);

/* Manual clock: time moves only through SimCtl_AdvanceClock (on = 1), or the
 * real clock again (on = 0). Time continues from where it stood. */
void SimCtl_UseManualClock(int32_t on);
void SimCtl_AdvanceClock(int64_t milliseconds);

/* The simulator's time in milliseconds. */
int64_t SimCtl_Now(void);

/* Line rate in bytes a second for every bridge, overriding the UART
 * configuration; 0 goes back to the configuration. */
void SimCtl_SetLineRate(uint32_t bytesPerSecond);

/* --- Inspection --------------------------------------------------------------- */

/* Number of plugged bridges. */
int32_t SimCtl_BridgeCount(void);

/* 1 when the bridge is plugged and open, 0 when plugged and closed, -1 when
 * unknown or unplugged. */
int32_t SimCtl_IsOpen(int32_t id);

/* Calls of a HidUart_* entry point since the last reset (failed ones too);
 * -1 for a name that is not an entry point. */
int32_t SimCtl_CallCount(const char *name);

/* Fed bytes not yet carried by the line. -1 for an unknown id. */
int32_t SimCtl_PendingBytes(int32_t id);

/* Gives the bridge a receive buffer of `bytes` bytes whatever the time
 * scale; 0 goes back to the default. Returns 0, or -1 for an unknown id. */
int32_t SimCtl_SetReceiveBuffer(int32_t id, uint32_t bytes);

/* Bytes the bridge's full receive buffer has dropped since it was plugged
 * (or since SimCtl_Reset); -1 for an unknown id. */
int64_t SimCtl_DroppedBytes(int32_t id);

/* Readings the device behind the bridge has put on the line, offered to the
 * host whether or not they fit the receive buffer; -1 for an unknown id or a
 * device that does not count them. */
int64_t SimCtl_SentReadings(int32_t id);

/* Copies and removes up to `capacity` bytes the host wrote to the bridge;
 * returns their number, or -1 for an unknown id. */
int32_t SimCtl_TakeWritten(int32_t id, uint8_t *buffer, uint32_t capacity);

/* The UART configuration last set on the bridge (9600, 3, 0, 0, 0 until
 * set). Returns 0, or -1 for an unknown id. */
int32_t SimCtl_UartConfig(int32_t id, uint32_t *baudRate, uint8_t *dataBits, uint8_t *parity,
                          uint8_t *stopBits, uint8_t *flowControl);

/* --- Outside control (simctl) ------------------------------------------------- */

/* The library listens for simctl on a local socket of the user: in the
 * folder "meterview" of $XDG_RUNTIME_DIR (or /tmp/meterview-<uid> when that
 * is unset), a private folder (mode 0700) holding sim-<pid>.sock (mode 0600)
 * for each running program. A thread of its own accepts one connection at a
 * time from processes of the same user only, reads one command line and
 * runs it through this API; its only effect on the GUI thread is the queued
 * hotplug delivery described above. Inside a program named meterview it
 * starts when the library is loaded and stops when the event loop ends;
 * elsewhere only through this call. Returns 0 when listening (or already),
 * -1 when it cannot (the reason on stderr; always on Windows). */
int32_t SimCtl_StartControlSocket(void);

/* Stops listening and removes the socket. */
void SimCtl_StopControlSocket(void);

#ifdef __cplusplus
}
#endif
