#include "excelsheets.h"

#include "excelworksheet.h"
#include "workbookdata.h"

ExcelSheets::ExcelSheets(std::shared_ptr<WorkbookData> workbook)
    : workbook(std::move(workbook))
{
}

QVariant ExcelSheets::dynamicCall(const char *member, const QVariantList &args, bool *ok)
{
    if (isMember(member, "Count"))
        return carriedOut(ok, workbook->sheetCount());
    return ExcelObject::dynamicCall(member, args, ok);
}

std::unique_ptr<IAutomationObject> ExcelSheets::querySubObject(const char *member, const QVariantList &args)
{
    if (!isMember(member, "Item"))
        return nullptr;
    std::shared_ptr<SheetContents> sheet = workbook->sheet(indexArgument(args));
    return sheet ? std::make_unique<ExcelWorksheet>(std::move(sheet)) : nullptr;
}
