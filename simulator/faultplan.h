#pragma once

#include <cstdint>
#include <map>
#include <optional>

// Injected failures and call counts of the vendor entry points, by entry
// number.
class FaultPlan
{
public:
    // Counts a call and returns the status it is to fail with, if any.
    std::optional<std::int32_t> call(int entry);
    void fail(int entry, std::int32_t status, std::int32_t skip, std::int32_t count);
    void clearFailures() { faults.clear(); }
    int calls(int entry) const;
    void reset();

private:
    struct Fault
    {
        std::int32_t status;
        std::int32_t skip;
        std::int32_t count; // -1: until cleared
    };
    std::map<int, Fault> faults;
    std::map<int, int> callCounts;
};
