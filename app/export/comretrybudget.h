#pragma once

#include <objbase.h>

#include <chrono>
#include <functional>

// The time that the calls on one server may spend waiting for it while it is
// busy. A server that is busy (Excel just after it started) rejects an
// incoming call with RPC_E_CALL_REJECTED or RPC_E_SERVERCALL_RETRYLATER and
// runs nothing, so such a call is made again after a short pause, as long as
// the shared time lasts; once it is spent, a rejection stands at once.
class ComRetryBudget
{
public:
    explicit ComRetryBudget(std::chrono::milliseconds total);

    // Makes the call, and again after each rejection while time is left.
    // Returns the call's last result.
    HRESULT run(const std::function<HRESULT()> &call);

    static bool isRejection(HRESULT result);

private:
    std::chrono::steady_clock::duration left;
};
