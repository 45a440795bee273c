#include "faultplan.h"

std::optional<FaultPlan::Injected> FaultPlan::call(int entry, std::string_view data)
{
    ++callCounts[entry];
    const auto it = faults.find(entry);
    if (it == faults.end())
        return std::nullopt;
    Fault &fault = it->second;
    if (!fault.prefix.empty() && data.substr(0, fault.prefix.size()) != fault.prefix)
        return std::nullopt;
    if (fault.skip > 0) {
        --fault.skip;
        return std::nullopt;
    }
    const Injected injected{fault.status, fault.bytes};
    if (fault.count > 0 && --fault.count == 0)
        faults.erase(it);
    return injected;
}

void FaultPlan::fail(int entry, std::int32_t status, std::int32_t skip, std::int32_t count,
                     std::int32_t bytes, std::string prefix)
{
    if (count == 0) {
        faults.erase(entry);
        return;
    }
    faults[entry] = Fault{status, skip < 0 ? 0 : skip, count < 0 ? -1 : count, bytes < 0 ? -1 : bytes,
                          std::move(prefix)};
}

int FaultPlan::calls(int entry) const
{
    const auto it = callCounts.find(entry);
    return it == callCounts.end() ? 0 : it->second;
}

void FaultPlan::reset()
{
    faults.clear();
    callCounts.clear();
}

std::vector<FaultPlan::Failure> FaultPlan::failures() const
{
    std::vector<Failure> out;
    for (const auto &[entry, fault] : faults)
        out.push_back({entry, fault.status, fault.skip, fault.count});
    return out;
}
