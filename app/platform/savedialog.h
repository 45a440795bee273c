#pragma once

class QString;

namespace Platform {

// The file type that the Excel export's save dialog offers: the .xls of
// Excel on Windows, where Excel writes the workbook; .xlsx on Linux, where
// the program writes an Office Open XML workbook itself.
QString workbookFilter();

// The file to write for the name a save dialog returned under that filter.
// Windows' own dialog has already added the filter's suffix to a name typed
// without one; Qt's dialog on Linux does not, so it is added here.
QString savePath(const QString &chosen, const QString &filter);

} // namespace Platform
