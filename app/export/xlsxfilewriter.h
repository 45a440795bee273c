#pragma once

class QString;
class WorkbookData;

// Writes a workbook as an Office Open XML (.xlsx) file with libxlsxwriter,
// whatever name the file has. The file is written beside its final name and
// renamed into place when complete, so a failure leaves the path as it was.
class XlsxFileWriter
{
public:
    static bool write(const WorkbookData &workbook, const QString &fileName);
};
