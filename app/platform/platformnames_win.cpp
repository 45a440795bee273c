#include "platformnames.h"

#include <QString>

namespace Platform {

QString pluginSuffix() { return QStringLiteral("dll"); }

QString vendorLibraryFileName() { return QStringLiteral("SLABHIDtoUART.dll"); }

} // namespace Platform
