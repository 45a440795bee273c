#include "comdispatch.h"

#include <oleauto.h>

#include <string>

namespace {
// The exception details a failed Invoke may leave, freed when done with.
struct ExceptionInfo : EXCEPINFO
{
    ExceptionInfo()
        : EXCEPINFO()
    {
    }
    ~ExceptionInfo()
    {
        SysFreeString(bstrSource);
        SysFreeString(bstrDescription);
        SysFreeString(bstrHelpFile);
    }
    ExceptionInfo(const ExceptionInfo &) = delete;
    ExceptionInfo &operator=(const ExceptionInfo &) = delete;
};
} // namespace

ComDispatch::ComDispatch(Microsoft::WRL::ComPtr<IDispatch> object, std::shared_ptr<ComRetryBudget> budget)
    : object(std::move(object))
    , budget(std::move(budget))
{
}

std::optional<DISPID> ComDispatch::memberId(const QString &name) const
{
    std::wstring wide = name.toStdWString();
    LPOLESTR names[1] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    if (!object
        || FAILED(budget->run([&] { return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id); })))
        return std::nullopt;
    return id;
}

bool ComDispatch::hasMember(const QString &name) const
{
    return memberId(name).has_value();
}

// Invoke takes the arguments last first, as views: it frees none of them. A
// property's new value is the one argument named DISPID_PROPERTYPUT. A
// rejected call ran nothing, so it is made again as it was.
bool ComDispatch::invoke(DISPID member, WORD kind, std::vector<VARIANTARG> lastFirst, ComVariant *result) const
{
    DISPID putId = DISPID_PROPERTYPUT;
    const bool put = kind == DISPATCH_PROPERTYPUT;
    DISPPARAMS params = {};
    params.rgvarg = lastFirst.empty() ? nullptr : lastFirst.data();
    params.cArgs = UINT(lastFirst.size());
    params.rgdispidNamedArgs = put ? &putId : nullptr;
    params.cNamedArgs = put ? 1 : 0;
    return SUCCEEDED(budget->run([&] {
        if (result) // an out value, which the server overwrites
            *result = ComVariant();
        ExceptionInfo exception;
        UINT argumentError = 0;
        return object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result ? result->get() : nullptr,
                              &exception, &argumentError);
    }));
}

bool ComDispatch::call(const QString &name, const std::vector<ComVariant> &args, ComVariant &result) const
{
    const std::optional<DISPID> member = memberId(name);
    if (!member)
        return false;
    std::vector<VARIANTARG> lastFirst;
    lastFirst.reserve(args.size());
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg)
        lastFirst.push_back(*arg->get());
    return invoke(*member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(lastFirst), &result);
}

bool ComDispatch::put(const QString &name, const ComVariant &value) const
{
    const std::optional<DISPID> member = memberId(name);
    return member && invoke(*member, DISPATCH_PROPERTYPUT, {*value.get()}, nullptr);
}
