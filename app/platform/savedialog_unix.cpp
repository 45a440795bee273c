#include "savedialog.h"

#include "savename.h"

#include <QString>

namespace Platform {

QString workbookFilter() { return QStringLiteral("Excel File(*.xlsx)"); }

QString savePath(const QString &chosen, const QString &filter)
{
    return withSuffix(chosen, filterSuffix(filter));
}

} // namespace Platform
