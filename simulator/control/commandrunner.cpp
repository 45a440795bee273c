#include "commandrunner.h"

#include "defaultsource.h"
#include "simulator.h"

#include <hiduartapi.h>

#include <cstdio>
#include <string>

using simctl::Command;

namespace {

std::string hex(std::int32_t status)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", unsigned(status));
    return text;
}

std::string plural(int n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string status(long programPid)
{
    Simulator &sim = Simulator::instance();
    const auto bridges = sim.bridgeStates();
    std::string reply = simctl::outLine("meterview " + std::to_string(programPid) + ": "
                                        + plural(sim.bridgeCount(), "bridge", "bridges")
                                        + " plugged");
    for (const auto &bridge : bridges) {
        std::string line = "bridge " + std::to_string(bridge.id) + "  " + bridge.serial + "  "
            + bridge.path + "  ";
        if (!bridge.plugged)
            line += "unplugged, still open by the program";
        else
            line += bridge.open ? "open" : "closed";
        if (bridge.storedReadings >= 0)
            line += ", instrument with " + plural(bridge.storedReadings, "stored reading", "stored readings");
        else
            line += ", no instrument";
        line += ", " + std::to_string(bridge.droppedBytes) + " received bytes dropped (buffer full)";
        reply += simctl::outLine(line);
    }
    for (const auto &failure : sim.failures()) {
        std::string line = std::string("failing: ") + HidUart::entryNames[failure.entry]
            + " returns " + hex(failure.status);
        if (failure.skip > 0)
            line += " after " + plural(failure.skip, "more call", "more calls");
        line += failure.count < 0 ? ", until cleared" : ", " + plural(failure.count, "call", "calls");
        reply += simctl::outLine(line);
    }
    return reply + simctl::okLine();
}

// The bridge a command names, or the first listed one (the one Connect opens).
int bridgeOf(const Command &command)
{
    return command.bridgeId >= 0 ? command.bridgeId : Simulator::instance().firstPlugged();
}

std::string noBridge(const Command &command)
{
    return simctl::errorLine(command.bridgeId >= 0
                                 ? "no plugged bridge with id " + std::to_string(command.bridgeId)
                                 : std::string("no bridge is plugged"));
}

std::string unplug(const Command &command)
{
    const int id = bridgeOf(command);
    if (id < 0 || !Simulator::instance().unplug(id))
        return noBridge(command);
    return simctl::outLine("unplugged bridge " + std::to_string(id)) + simctl::okLine();
}

std::string plug()
{
    const int id = Simulator::instance().plug(nullptr, nullptr, makeDefaultSource());
    return simctl::outLine("plugged bridge " + std::to_string(id)
                           + " with a simulated instrument behind it")
        + simctl::okLine();
}

std::string store(const Command &command)
{
    Simulator &sim = Simulator::instance();
    const int id = bridgeOf(command);
    if (id < 0 || sim.isOpen(id) < 0)
        return noBridge(command);
    if (!sim.storeReading(id))
        return simctl::errorLine("the device behind bridge " + std::to_string(id)
                                 + " has nothing it can store now (it stores resistance readings, "
                                   "not while it browses its memory, up to a full memory)");
    return simctl::outLine("the instrument behind bridge " + std::to_string(id)
                           + " stored its reading at location " + std::to_string(sim.storedReadings(id)))
        + simctl::okLine();
}

std::string fail(const Command &command)
{
    if (!Simulator::instance().fail(command.entryPoint.c_str(), command.status, 0, command.count))
        return simctl::errorLine("'" + command.entryPoint + "' is not an entry point");
    return simctl::outLine(command.entryPoint + " returns " + hex(command.status)
                           + (command.count < 0 ? std::string(" until cleared")
                                                : " for " + plural(command.count, "call", "calls")))
        + simctl::okLine();
}

} // namespace

std::string runCommand(const Command &command, long programPid)
{
    switch (command.kind) {
    case Command::Status:
        return status(programPid);
    case Command::Unplug:
        return unplug(command);
    case Command::Plug:
        return plug();
    case Command::Store:
        return store(command);
    case Command::Fail:
        return fail(command);
    case Command::Clear:
        Simulator::instance().clearFailures();
        return simctl::outLine("no call fails any more") + simctl::okLine();
    }
    return simctl::errorLine("unknown command");
}
