/*
 * Starts a workbook with one empty sheet and maps 1-based indexes to its vector and to derived
 * names.
 */
#include "workbookdata.h"

#include "sheetcontents.h"

WorkbookData::WorkbookData()
    : sheets{std::make_shared<SheetContents>()}
{
}

std::shared_ptr<SheetContents> WorkbookData::sheet(int index) const
{
    return index >= 1 && index <= sheetCount() ? sheets[size_t(index - 1)] : nullptr;
}

QString WorkbookData::sheetName(int index) const
{
    return QStringLiteral("Sheet%1").arg(index);
}
