#include "automationfactory.h"

#include "axautomationobject.h"

std::unique_ptr<IAutomationObject> createPlatformAutomationObject()
{
    return std::make_unique<AxAutomationObject>();
}
