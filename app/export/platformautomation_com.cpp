#include "automationfactory.h"

#include "comautomationobject.h"

std::unique_ptr<IAutomationObject> createPlatformAutomationObject()
{
    // One export waits for a busy Excel for at most half a minute in all.
    return std::make_unique<ComAutomationObject>(std::chrono::seconds(30));
}
