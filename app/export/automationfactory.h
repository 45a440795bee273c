#pragma once

#include <functional>
#include <memory>

class IAutomationObject;

// Makes the fresh, unbound automation object that an export starts with.
using AutomationFactory = std::function<std::unique_ptr<IAutomationObject>()>;

// The platform's automation object: our COM client of Excel on Windows, our
// own workbook writer elsewhere.
std::unique_ptr<IAutomationObject> createPlatformAutomationObject();

// The factory that exports use; the platform's unless one was installed.
std::unique_ptr<IAutomationObject> createAutomationObject();

// Installs a factory (an empty one restores the platform's) and returns the
// previous one, so that a caller can put it back.
AutomationFactory setAutomationFactory(AutomationFactory factory);
