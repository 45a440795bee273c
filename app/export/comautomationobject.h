#pragma once

#include "comdispatch.h"
#include "iautomationobject.h"

#include <oaidl.h>
#include <wrl/client.h>

#include <chrono>
#include <memory>
#include <optional>

class ComApartment;

// The automation seam over COM: an object of a local automation server such
// as Excel, driven through its IDispatch. Member strings are read as ActiveQt
// reads them: a bare property name with one value writes the property and
// without one reads it; a prototype "Name(...)" calls the method Name, unless
// the server has no such member and it is a setter "SetX(value)" of a
// property X.
class ComAutomationObject : public IAutomationObject
{
public:
    // A new, unbound object; COM is set up on this thread, the GUI thread.
    // Its calls, and those of every sub-object it gives, wait for a busy
    // server for at most retryBudget in all, retrying after retryPause.
    explicit ComAutomationObject(std::chrono::milliseconds retryBudget,
                                 std::chrono::milliseconds retryPause = ComRetryBudget::defaultPause);
    ~ComAutomationObject() override;

    // The retry budget that this object shares with its sub-objects.
    std::chrono::milliseconds retryBudget() const { return budget->total(); }

    // Starts the server registered for the ProgID, e.g. "Excel.Application".
    bool setControl(const QString &name) override;
    QVariant dynamicCall(const char *member, const QVariantList &args = {}, bool *ok = nullptr) override;
    bool setProperty(const char *name, const QVariant &value) override;
    std::unique_ptr<IAutomationObject> querySubObject(const char *member, const QVariantList &args = {}) override;

private:
    ComAutomationObject(std::shared_ptr<ComApartment> apartment, std::shared_ptr<ComRetryBudget> budget,
                        Microsoft::WRL::ComPtr<IDispatch> object);

    // Declared first, so that COM outlives the interface this object holds.
    std::shared_ptr<ComApartment> apartment;
    std::shared_ptr<ComRetryBudget> budget;
    std::optional<ComDispatch> dispatch;
};
