#include "comretrybudget.h"

#include <algorithm>

namespace {
// Short enough not to keep a caller waiting long after the server is free,
// long enough not to flood a busy server with calls.
constexpr std::chrono::milliseconds pause(100);
} // namespace

ComRetryBudget::ComRetryBudget(std::chrono::milliseconds total)
    : left(total)
{
}

bool ComRetryBudget::isRejection(HRESULT result)
{
    return result == RPC_E_CALL_REJECTED || result == RPC_E_SERVERCALL_RETRYLATER;
}

HRESULT ComRetryBudget::run(const std::function<HRESULT()> &call)
{
    using namespace std::chrono;
    HRESULT result = call();
    while (isRejection(result) && left > steady_clock::duration::zero()) {
        // The pause is charged as it was really slept, so the total holds
        // even when Sleep oversleeps.
        const auto wait = std::min<steady_clock::duration>(pause, left);
        const auto start = steady_clock::now();
        Sleep(DWORD(ceil<milliseconds>(wait).count()));
        left -= std::max(steady_clock::now() - start, wait);
        result = call();
    }
    return result;
}
