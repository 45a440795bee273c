#include "manualopener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace Platform {

void openDocument(const QString &filePath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

} // namespace Platform
