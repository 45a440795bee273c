#include "automationfactory.h"

#include "excelapplication.h"

std::unique_ptr<IAutomationObject> createPlatformAutomationObject()
{
    return std::make_unique<ExcelApplication>();
}
