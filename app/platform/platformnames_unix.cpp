#include "platformnames.h"

#include <QString>

namespace Platform {

QString pluginSuffix() { return QStringLiteral("so"); }

QString vendorLibraryFileName() { return QStringLiteral("libSLABHIDtoUART.so"); }

} // namespace Platform
