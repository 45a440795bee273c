#include "excelsheets.h"

#include "excelworksheet.h"
#include "workbookdata.h"

ExcelSheets::ExcelSheets(std::shared_ptr<WorkbookData> workbook)
    : workbook(std::move(workbook))
{
}

QVariant ExcelSheets::dynamicCall(const char *member, const QVariantList &)
{
    return isMember(member, "Count") ? QVariant(workbook->sheetCount()) : QVariant();
}

std::unique_ptr<IAutomationObject> ExcelSheets::querySubObject(const char *member, const QVariantList &args)
{
    if (!isMember(member, "Item"))
        return nullptr;
    std::shared_ptr<SheetContents> sheet = workbook->sheet(indexArgument(args));
    return sheet ? std::make_unique<ExcelWorksheet>(std::move(sheet)) : nullptr;
}
