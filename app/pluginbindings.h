#pragma once

class IDmm;
class IMyDmm;
class ISerialDevice;
class IUartBridge;
class QString;

// The four plug-in interfaces the program needs, bound from the plug-in folder.
struct PluginBindings
{
    ISerialDevice *serialDevice = nullptr;
    IUartBridge *uartBridge = nullptr;
    IDmm *dmm = nullptr;
    IMyDmm *myDmm = nullptr;

    bool complete() const { return serialDevice && uartBridge && dmm && myDmm; }
};

// Scans applicationDir/Lib (or applicationDir itself when Lib is missing) for
// regular files with the platform's plug-in suffix, in name order ignoring
// case, and binds each interface any root instance offers; later files win.
// Libraries are never unloaded.
PluginBindings bindPlugins(const QString &applicationDir);
