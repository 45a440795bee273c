#pragma once

#include "comretrybudget.h"
#include "comvariant.h"

#include <QString>

#include <oaidl.h>
#include <wrl/client.h>

#include <memory>
#include <optional>
#include <vector>

// Calls by name on one automation object's IDispatch: the name is looked up
// with GetIDsOfNames, then the call made with Invoke. Both are made again
// while the server rejects them as busy, within the retry budget that all the
// objects of one server share.
class ComDispatch
{
public:
    ComDispatch(Microsoft::WRL::ComPtr<IDispatch> object, std::shared_ptr<ComRetryBudget> budget);

    bool hasMember(const QString &name) const;
    // Calls a method or reads a property (with arguments where it takes
    // them), whichever the name is; args in their natural order. False when
    // the name is unknown or the server raised an error.
    bool call(const QString &name, const std::vector<ComVariant> &args, ComVariant &result) const;
    bool put(const QString &name, const ComVariant &value) const;

private:
    std::optional<DISPID> memberId(const QString &name) const;
    bool invoke(DISPID member, WORD kind, std::vector<VARIANTARG> lastFirst, ComVariant *result) const;

    Microsoft::WRL::ComPtr<IDispatch> object;
    std::shared_ptr<ComRetryBudget> budget;
};
