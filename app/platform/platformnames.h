#pragma once

class QString;

namespace Platform {

// Suffix of the plug-in libraries in Lib, lower case ("dll" or "so").
QString pluginSuffix();

// File name of the bridge vendor library beside the program.
QString vendorLibraryFileName();

} // namespace Platform
