#include "bridgefixture.h"

#include <buildfiles.h>
#include <simlib.h>

#include <iuartbridge.h>

#include <QWidget>
#include <QtTest>

#include <windows.h>
#include <dbt.h>

#include <cstring>

namespace {

// What the bridge plug-in asked of the system, as the system saw it.
struct Registration
{
    HANDLE recipient;
    QByteArray filter; // the bytes of the filter, as many as its size field gives
    DWORD flags;
    HDEVNOTIFY result;
};

struct Unregistration
{
    HDEVNOTIFY handle;
    BOOL result;
};

using RegisterFn = HDEVNOTIFY(WINAPI *)(HANDLE, LPVOID, DWORD);
using UnregisterFn = BOOL(WINAPI *)(HDEVNOTIFY);

RegisterFn realRegister = nullptr;
UnregisterFn realUnregister = nullptr;
QList<Registration> registrations;
QList<Unregistration> unregistrations;
bool refuseRegistration = false;

// Stand in for the system's functions in the plug-in's import table: each
// records the call, and hands it to the system's own function (or, to play
// a failed registration, refuses it as the system would).
HDEVNOTIFY WINAPI recordingRegister(HANDLE recipient, LPVOID filter, DWORD flags)
{
    QByteArray bytes;
    if (filter) {
        const auto *header = static_cast<const DEV_BROADCAST_HDR *>(filter);
        bytes = QByteArray(static_cast<const char *>(filter), int(header->dbch_size));
    }
    HDEVNOTIFY result = nullptr;
    if (refuseRegistration)
        SetLastError(ERROR_INVALID_PARAMETER);
    else
        result = realRegister(recipient, filter, flags);
    registrations.append({recipient, bytes, flags, result});
    return result;
}

BOOL WINAPI recordingUnregister(HDEVNOTIFY handle)
{
    const BOOL result = realUnregister(handle);
    unregistrations.append({handle, result});
    return result;
}

// Finds the import address table entry through which the loaded module calls
// the function `name` of the DLL `dll`, walking the module's PE import
// directory, or returns null.
void **importSlot(HMODULE module, const char *dll, const char *name)
{
    auto *base = reinterpret_cast<BYTE *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return nullptr;
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return nullptr;
    const IMAGE_DATA_DIRECTORY &imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return nullptr;
    for (auto *descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         descriptor->Name; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char *>(base + descriptor->Name), dll) != 0)
            continue;
        // The lookup table keeps the names; the address table, parallel to
        // it, the addresses the loader bound them to.
        if (!descriptor->OriginalFirstThunk)
            return nullptr;
        auto *lookup = reinterpret_cast<IMAGE_THUNK_DATA *>(base + descriptor->OriginalFirstThunk);
        auto *address = reinterpret_cast<IMAGE_THUNK_DATA *>(base + descriptor->FirstThunk);
        for (; lookup->u1.AddressOfData; ++lookup, ++address) {
            if (IMAGE_SNAP_BY_ORDINAL(lookup->u1.Ordinal))
                continue;
            const auto *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + lookup->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), name) == 0)
                return reinterpret_cast<void **>(&address->u1.Function);
        }
    }
    return nullptr;
}

// Writes an import address table entry; returns what it held.
void *replaceImport(void **slot, void *replacement)
{
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    void *previous = *slot;
    *slot = replacement;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return previous;
}

// The filter for HID device interfaces, byte for byte: size 32, device type
// 5 (device interface), reserved 0, the class GUID
// {4D1E55B2-F16F-11CF-88CB-001111000030} in its memory layout, an empty name
// and zero padding.
const QByteArray HidInterfaceFilter = QByteArray::fromHex(
    "20000000" "05000000" "00000000"
    "b2551e4d" "6ff1" "cf11" "88cb001111000030"
    "00000000");

} // namespace

// The notifier's registration for device notifications, watched at the
// system boundary: the test replaces the bridge plug-in's imports of
// RegisterDeviceNotificationW and UnregisterDeviceNotification with
// recording ones that call the system's. (Under Wine no HID device ever
// arrives, so a missing registration would show nowhere else.)
class TestNotifyRegistration : public BridgeTestCase
{
    Q_OBJECT

private:
    void **registerSlot = nullptr;
    void **unregisterSlot = nullptr;

    static HANDLE notifierWindow()
    {
        auto *notifier = qobject_cast<QWidget *>(SimLib::notifier());
        return notifier ? reinterpret_cast<HANDLE>(notifier->winId()) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        BridgeTestCase::initTestCase();
        const HMODULE module = GetModuleHandleW(
            reinterpret_cast<const wchar_t *>(pluginFileName("UartBridge").utf16()));
        QVERIFY(module);
        registerSlot = importSlot(module, "user32.dll", "RegisterDeviceNotificationW");
        unregisterSlot = importSlot(module, "user32.dll", "UnregisterDeviceNotification");
        QVERIFY2(registerSlot, "the plug-in imports no RegisterDeviceNotificationW from user32.dll");
        QVERIFY2(unregisterSlot, "the plug-in imports no UnregisterDeviceNotification from user32.dll");
        realRegister = reinterpret_cast<RegisterFn>(
            replaceImport(registerSlot, reinterpret_cast<void *>(&recordingRegister)));
        realUnregister = reinterpret_cast<UnregisterFn>(
            replaceImport(unregisterSlot, reinterpret_cast<void *>(&recordingUnregister)));
        QVERIFY(realRegister && realUnregister);
    }

    void cleanupTestCase()
    {
        // The bridge object outlives the test; give it the system's functions back.
        if (registerSlot && realRegister)
            replaceImport(registerSlot, reinterpret_cast<void *>(realRegister));
        if (unregisterSlot && realUnregister)
            replaceImport(unregisterSlot, reinterpret_cast<void *>(realUnregister));
        BridgeTestCase::cleanupTestCase();
    }

    void init()
    {
        refuseRegistration = false;
        registrations.clear();
        unregistrations.clear();
        sim.reset(1);
    }

    // init makes a notifier that registers its own window for HID interface
    // notifications sent as window messages; the next init replaces it, and
    // the old one gives its registration back, which the system accepts.
    void registersItsWindowForHidInterfaces()
    {
        uartBridge()->init(SimLib::stagedPath());
        QCOMPARE(registrations.size(), 1);
        const Registration first = registrations.at(0);
        QVERIFY(first.recipient);
        QCOMPARE(first.recipient, notifierWindow());
        QCOMPARE(first.flags, DWORD(DEVICE_NOTIFY_WINDOW_HANDLE));
        QCOMPARE(first.filter.toHex(), HidInterfaceFilter.toHex());
        QVERIFY2(first.result, "the system refused the registration");
        QVERIFY(unregistrations.isEmpty());

        uartBridge()->init(SimLib::stagedPath());
        QCOMPARE(unregistrations.size(), 1);
        QCOMPARE(unregistrations.at(0).handle, first.result);
        QVERIFY2(unregistrations.at(0).result, "UnregisterDeviceNotification refused the handle");
        QCOMPARE(registrations.size(), 2);
        QCOMPARE(registrations.at(1).recipient, notifierWindow());
    }

    // A refused registration leaves nothing to give back.
    void refusedRegistrationIsNotUnregistered()
    {
        refuseRegistration = true;
        uartBridge()->init(SimLib::stagedPath()); // gives back the last test's registration
        QCOMPARE(registrations.size(), 1);
        QVERIFY(!registrations.at(0).result);
        unregistrations.clear();
        refuseRegistration = false;
        uartBridge()->init(SimLib::stagedPath());
        QVERIFY(unregistrations.isEmpty());
        QCOMPARE(registrations.size(), 2);
        QCOMPARE(uartBridge()->deviceCount(), 1);
    }
};

QTEST_MAIN(TestNotifyRegistration)
#include "tst_notifyregistration.moc"
