#pragma once

#include <QCoreApplication>
#include <QLibrary>

#include <cstdint>

// The control side of the simulated vendor library, resolved from the same
// file that the bridge plug-in loaded, so both see one simulator.
class SimLibrary
{
public:
    SimLibrary()
        : library(QCoreApplication::applicationDirPath() + QStringLiteral("/libSLABHIDtoUART.so"))
    {
        library.load();
        plug = reinterpret_cast<Plug>(library.resolve("SimCtl_Plug"));
        unplug = reinterpret_cast<Unplug>(library.resolve("SimCtl_Unplug"));
        attachDefaultSource = reinterpret_cast<Attach>(library.resolve("SimCtl_AttachDefaultSource"));
    }

    bool resolved() const { return plug && unplug && attachDefaultSource; }

    using Plug = std::int32_t (*)(const char *, const char *);
    using Unplug = std::int32_t (*)(std::int32_t);
    using Attach = std::int32_t (*)(std::int32_t);
    Plug plug = nullptr;
    Unplug unplug = nullptr;
    Attach attachDefaultSource = nullptr;

private:
    QLibrary library;
};
