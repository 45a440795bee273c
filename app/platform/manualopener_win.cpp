#include "manualopener.h"

#include <QDir>
#include <QString>

#include <windows.h>
#include <shellapi.h>

namespace Platform {

void openDocument(const QString &filePath)
{
    const QString nativePath = QDir::toNativeSeparators(filePath);
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(nativePath.utf16()),
                  nullptr, nullptr, SW_SHOW);
}

} // namespace Platform
