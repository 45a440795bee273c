#include "comretrybudget.h"

#include <algorithm>

ComRetryBudget::ComRetryBudget(std::chrono::milliseconds total, std::chrono::milliseconds pause)
    : whole(total)
    , left(total)
    , pause(pause)
{
}

bool ComRetryBudget::isRejection(HRESULT result)
{
    return result == RPC_E_CALL_REJECTED || result == RPC_E_SERVERCALL_RETRYLATER;
}

HRESULT ComRetryBudget::run(const std::function<HRESULT()> &call)
{
    using namespace std::chrono;
    // Everything from the start of the first call to the start of the one
    // that is taken is charged, each stretch as the clock measured it, so the
    // total holds however long the rejections take and however Sleep rounds.
    auto mark = steady_clock::now();
    const auto charge = [this, &mark] {
        const auto now = steady_clock::now();
        left -= now - mark;
        mark = now;
    };
    HRESULT result = call();
    while (isRejection(result)) {
        charge();
        if (left <= steady_clock::duration::zero())
            break;
        Sleep(DWORD(ceil<milliseconds>(std::min<steady_clock::duration>(pause, left)).count()));
        charge();
        result = call();
    }
    return result;
}
