#include "automationfactory.h"

#include "iautomationobject.h"

namespace {
AutomationFactory &installedFactory()
{
    static AutomationFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<IAutomationObject> createAutomationObject()
{
    const AutomationFactory &factory = installedFactory();
    return factory ? factory() : createPlatformAutomationObject();
}

AutomationFactory setAutomationFactory(AutomationFactory factory)
{
    AutomationFactory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}
