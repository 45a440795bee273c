#pragma once

#include <QString>

// This platform's file names of the build's plug-ins and programs, as CMake
// gives them: libmeter.so or meter.dll, meterview or meterview.exe.
inline QString pluginFileName(const char *name)
{
    return QStringLiteral(MV_MODULE_PREFIX) + QLatin1String(name) + QStringLiteral(MV_MODULE_SUFFIX);
}

inline QString programFileName(const char *name)
{
    return QLatin1String(name) + QStringLiteral(MV_EXECUTABLE_SUFFIX);
}
