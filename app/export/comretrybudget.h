#pragma once

#include <objbase.h>

#include <chrono>
#include <functional>

// The time that the calls on one server may spend waiting for it while it is
// busy. A server that is busy (Excel just after it started) rejects an
// incoming call with RPC_E_CALL_REJECTED or RPC_E_SERVERCALL_RETRYLATER and
// runs nothing, so such a call is made again after a short pause, as long as
// the shared time lasts; once it is spent, a rejection stands at once. The
// time spent is wall-clock time: the rejected calls' own as well as the
// pauses.
class ComRetryBudget
{
public:
    // Short enough not to keep a caller waiting long after the server is
    // free, long enough not to flood a busy server with calls.
    static constexpr std::chrono::milliseconds defaultPause{100};

    explicit ComRetryBudget(std::chrono::milliseconds total, std::chrono::milliseconds pause = defaultPause);

    // Makes the call, and again after each rejection while time is left.
    // Returns the call's last result.
    HRESULT run(const std::function<HRESULT()> &call);

    static bool isRejection(HRESULT result);

    // The time it was made with.
    std::chrono::milliseconds total() const { return whole; }

private:
    std::chrono::milliseconds whole;
    std::chrono::steady_clock::duration left;
    std::chrono::milliseconds pause;
};
