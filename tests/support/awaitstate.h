#pragma once

#include <QTest>

#include <functional>

// Waits, at most timeoutMs, until the awaited state of the program holds,
// and ends the wait as soon as the program shows a state that rules it out
// (the link has closed, recording has stopped at the sample limit, the
// device list is built without the bridge): a broken behaviour then fails
// at once rather than at the time-out. Returns whether the awaited state
// holds.
inline bool awaitUnless(const std::function<bool()> &awaited, const std::function<bool()> &ruledOut,
                        int timeoutMs)
{
    return QTest::qWaitFor([&] { return awaited() || ruledOut(); }, timeoutMs) && awaited();
}
