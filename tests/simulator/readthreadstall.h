#pragma once

// The bridge's read threads still running at the operating-system level.
int readThreadCount();

// Holds the bridge plug-in's read thread until released, so that it cannot
// finish when asked to stop. One stall at a time.
class ReadThreadStall
{
public:
    ReadThreadStall() = default;
    ~ReadThreadStall(); // releases
    ReadThreadStall(const ReadThreadStall &) = delete;
    ReadThreadStall &operator=(const ReadThreadStall &) = delete;

    // Stops the one running read thread; true once it is held.
    bool hold();
    void release();
};
