#include "excelworksheet.h"

#include "cellrange.h"
#include "excelrange.h"

ExcelWorksheet::ExcelWorksheet(std::shared_ptr<SheetContents> sheet)
    : sheet(std::move(sheet))
{
}

std::unique_ptr<IAutomationObject> ExcelWorksheet::querySubObject(const char *member, const QVariantList &args)
{
    std::optional<CellRange> range;
    if (isMember(member, "Cells") && args.size() == 2)
        range = CellRange::cell(indexArgument(args, 0), indexArgument(args, 1));
    else if (isMember(member, "Range") && args.size() == 1)
        range = CellRange::parse(args.first().toString());
    return range ? std::make_unique<ExcelRange>(sheet, *range) : nullptr;
}
