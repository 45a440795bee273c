#include "comautomationobject.h"

#include "comapartment.h"

namespace {
QString memberName(const char *member)
{
    return QString::fromLatin1(member).section(QLatin1Char('('), 0, 0).trimmed();
}

bool isPrototype(const char *member)
{
    return QByteArray(member).contains('(');
}

// The arguments as VARIANTs; none when one of them has no VARIANT form.
std::optional<std::vector<ComVariant>> comArguments(const QVariantList &args)
{
    std::vector<ComVariant> converted;
    converted.reserve(size_t(args.size()));
    for (const QVariant &arg : args) {
        std::optional<ComVariant> value = ComVariant::fromQVariant(arg);
        if (!value)
            return std::nullopt;
        converted.push_back(std::move(*value));
    }
    return converted;
}
} // namespace

ComAutomationObject::ComAutomationObject(std::chrono::milliseconds retryBudget,
                                         std::chrono::milliseconds retryPause)
    : apartment(std::make_shared<ComApartment>())
    , budget(std::make_shared<ComRetryBudget>(retryBudget, retryPause))
{
}

ComAutomationObject::ComAutomationObject(std::shared_ptr<ComApartment> apartment,
                                         std::shared_ptr<ComRetryBudget> budget,
                                         Microsoft::WRL::ComPtr<IDispatch> object)
    : apartment(std::move(apartment))
    , budget(std::move(budget))
    , dispatch(std::in_place, std::move(object), this->budget)
{
}

ComAutomationObject::~ComAutomationObject() = default;

bool ComAutomationObject::setControl(const QString &name)
{
    if (!apartment->isReady())
        return false;
    CLSID server = {};
    Microsoft::WRL::ComPtr<IDispatch> object;
    if (FAILED(CLSIDFromProgID(name.toStdWString().c_str(), &server))
        || FAILED(CoCreateInstance(server, nullptr, CLSCTX_LOCAL_SERVER, IID_PPV_ARGS(&object))))
        return false;
    dispatch.emplace(std::move(object), budget);
    return true;
}

QVariant ComAutomationObject::dynamicCall(const char *member, const QVariantList &args, bool *ok)
{
    const std::optional<std::vector<ComVariant>> values = comArguments(args);
    bool done = false;
    ComVariant result;
    if (dispatch && values) {
        const QString name = memberName(member);
        const bool setter = isPrototype(member) && values->size() == 1
            && name.startsWith(QLatin1String("Set"), Qt::CaseInsensitive) && !dispatch->hasMember(name)
            && dispatch->hasMember(name.mid(3));
        if (setter)
            done = dispatch->put(name.mid(3), values->front());
        else if (!isPrototype(member) && values->size() == 1)
            done = dispatch->put(name, values->front());
        else
            done = dispatch->call(name, *values, result);
    }
    if (ok)
        *ok = done;
    return done ? result.toQVariant() : QVariant();
}

bool ComAutomationObject::setProperty(const char *name, const QVariant &value)
{
    const std::optional<ComVariant> converted = ComVariant::fromQVariant(value);
    return dispatch && converted && dispatch->put(QString::fromLatin1(name), *converted);
}

std::unique_ptr<IAutomationObject> ComAutomationObject::querySubObject(const char *member, const QVariantList &args)
{
    const std::optional<std::vector<ComVariant>> values = comArguments(args);
    ComVariant result;
    if (!dispatch || !values || !dispatch->call(memberName(member), *values, result))
        return nullptr;
    Microsoft::WRL::ComPtr<IDispatch> sub;
    if (result.get()->vt == VT_DISPATCH)
        sub = result.get()->pdispVal;
    else if (result.get()->vt == VT_UNKNOWN && result.get()->punkVal)
        result.get()->punkVal->QueryInterface(IID_PPV_ARGS(&sub));
    if (!sub)
        return nullptr;
    return std::unique_ptr<IAutomationObject>(new ComAutomationObject(apartment, budget, std::move(sub)));
}
