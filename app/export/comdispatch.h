#pragma once

#include "comvariant.h"

#include <QString>

#include <oaidl.h>
#include <wrl/client.h>

#include <optional>
#include <vector>

// Calls by name on one automation object's IDispatch: the name is looked up
// with GetIDsOfNames, then the call made with Invoke.
class ComDispatch
{
public:
    explicit ComDispatch(Microsoft::WRL::ComPtr<IDispatch> object);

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
};
