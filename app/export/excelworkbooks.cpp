#include "excelworkbooks.h"

#include "excelworkbook.h"

ExcelWorkbooks::ExcelWorkbooks(std::shared_ptr<WorkbookList> workbooks)
    : workbooks(std::move(workbooks))
{
}

std::shared_ptr<WorkbookData> ExcelWorkbooks::add()
{
    workbooks->push_back(std::make_shared<WorkbookData>());
    return workbooks->back();
}

QVariant ExcelWorkbooks::dynamicCall(const char *member, const QVariantList &args, bool *ok)
{
    if (isMember(member, "Add")) {
        add();
        return carriedOut(ok, true);
    }
    if (isMember(member, "Count"))
        return carriedOut(ok, int(workbooks->size()));
    return ExcelObject::dynamicCall(member, args, ok);
}

std::unique_ptr<IAutomationObject> ExcelWorkbooks::querySubObject(const char *member, const QVariantList &args)
{
    if (isMember(member, "Add"))
        return std::make_unique<ExcelWorkbook>(add());
    const int index = indexArgument(args);
    if (isMember(member, "Item") && index >= 1 && index <= int(workbooks->size()))
        return std::make_unique<ExcelWorkbook>((*workbooks)[size_t(index - 1)]);
    return nullptr;
}
