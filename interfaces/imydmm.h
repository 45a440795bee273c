/*
 * Gives access to the acquisition settings as getter and setter pairs, reachable by qobject_cast
 * through the interface id.
 */
#pragma once

#include <QtPlugin>

// The acquisition settings held by the meter plug-in.
class IMyDmm
{
public:
    virtual bool skipRepeat() = 0;
    virtual void setSkipRepeat(bool skip) = 0;
    virtual int sampleRate() = 0;
    virtual void setSampleRate(int milliseconds) = 0;
    virtual int samplePoints() = 0;
    virtual void setSamplePoints(int points) = 0;
    virtual bool infinite() = 0;
    virtual void setInfinite(bool infinite) = 0;

protected:
    // Protected and non-virtual, so users cannot delete the implementation through this interface.
    ~IMyDmm() = default;
};

#define IMyDmm_iid "com.quarvel.IMyDmm"
Q_DECLARE_INTERFACE(IMyDmm, IMyDmm_iid)
