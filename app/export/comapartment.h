#pragma once

#include <objbase.h>

// COM on the calling thread (the GUI thread) for the life of the object, in
// the single-threaded apartment that the GUI thread needs. Where the thread
// already has COM, it is used as it is and left to its owner.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    // Whether COM can be used on this thread.
    bool isReady() const { return ready; }

private:
    bool ready = false;
    bool initialised = false; // this object's CoInitializeEx is to be undone
};
