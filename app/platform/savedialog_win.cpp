#include "savedialog.h"

#include <QString>

namespace Platform {

QString workbookFilter() { return QStringLiteral("Excel File(*.xls)"); }

QString savePath(const QString &chosen, const QString &) { return chosen; }

} // namespace Platform
