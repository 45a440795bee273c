#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Injected failures and call counts of the vendor entry points, by entry
// number.
class FaultPlan
{
public:
    struct Failure
    {
        int entry;
        std::int32_t status;
        std::int32_t skip;  // calls that still work first
        std::int32_t count; // -1: until cleared
    };

    struct Injected
    {
        std::int32_t status;
        // For a read or a write: at most this many bytes still move; -1: the
        // call has no effect at all.
        std::int32_t bytes;
    };

    // Counts a call and returns the failure it is to have, if any. `data`
    // is what a write sends: a failure that names a prefix meets only the
    // writes that begin with it.
    std::optional<Injected> call(int entry, std::string_view data = {});
    void fail(int entry, std::int32_t status, std::int32_t skip, std::int32_t count,
              std::int32_t bytes = -1, std::string prefix = {});
    void clearFailures() { faults.clear(); }
    int calls(int entry) const;
    std::vector<Failure> failures() const;
    void reset();

private:
    struct Fault
    {
        std::int32_t status;
        std::int32_t skip;
        std::int32_t count; // -1: until cleared
        std::int32_t bytes;
        std::string prefix; // empty: every call
    };
    std::map<int, Fault> faults;
    std::map<int, int> callCounts;
};
