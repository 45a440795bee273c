#pragma once

class QThread;

// The process's operating-system threads named "ReadThread", the bridge's
// read threads (Linux only).
int readThreadCount();

// Holds the bridge plug-in's read thread (the OS thread named "ReadThread")
// inside a signal handler until released, so that it cannot finish when
// asked to stop. Linux only; one stall at a time.
class ReadThreadStall
{
public:
    ReadThreadStall() = default;
    ~ReadThreadStall(); // releases
    ReadThreadStall(const ReadThreadStall &) = delete;
    ReadThreadStall &operator=(const ReadThreadStall &) = delete;

    // Stops the first running read thread; true once it is held.
    bool hold();
    void release();
    // The held thread's QThread object.
    QThread *thread() const;
};
