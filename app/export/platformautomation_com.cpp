#include "automationfactory.h"

#include "comautomationobject.h"

std::unique_ptr<IAutomationObject> createPlatformAutomationObject()
{
    return std::make_unique<ComAutomationObject>();
}
