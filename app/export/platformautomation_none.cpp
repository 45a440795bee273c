#include "automationfactory.h"

#include "iautomationobject.h"

// A build without an automation backend: every export reports that Excel is
// not installed.
std::unique_ptr<IAutomationObject> createPlatformAutomationObject()
{
    return nullptr;
}
