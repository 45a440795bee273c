#pragma once

#include <QStringList>
#include <QtPlugin>

class DmmData;

// Test control of the fake meter plug-in, reached by interface cast on the
// plug-in's root instance.
class IFakeMeter
{
public:
    // Every IDmm/IMyDmm call in order, e.g. "open", "close", "setSampleRate(5)".
    virtual QStringList calls() const = 0;
    virtual void clearCalls() = 0;
    virtual void setOpenResult(bool result) = 0;
    // Emits display(record); the receiver takes ownership.
    virtual void deliver(DmmData *record) = 0;

protected:
    ~IFakeMeter() = default;
};

#define IFakeMeter_iid "meterview.test.IFakeMeter"
Q_DECLARE_INTERFACE(IFakeMeter, IFakeMeter_iid)
