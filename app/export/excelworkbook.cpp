#include "excelworkbook.h"

#include "excelsheets.h"
#include "workbookdata.h"
#include "xlsxfilewriter.h"

ExcelWorkbook::ExcelWorkbook(std::shared_ptr<WorkbookData> workbook)
    : workbook(std::move(workbook))
{
}

QVariant ExcelWorkbook::dynamicCall(const char *member, const QVariantList &args, bool *ok)
{
    if (isMember(member, "SaveAs")) {
        // Excel's path form has backslashes. The file is always written as
        // Office Open XML, whatever file-format code the caller passes.
        QString fileName = args.value(0).toString();
        fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return carriedOut(ok, workbook->isOpen() && !fileName.isEmpty() && XlsxFileWriter::write(*workbook, fileName));
    }
    if (isMember(member, "Close")) {
        workbook->close();
        return carriedOut(ok);
    }
    return ExcelObject::dynamicCall(member, args, ok);
}

std::unique_ptr<IAutomationObject> ExcelWorkbook::querySubObject(const char *member, const QVariantList &)
{
    if (workbook->isOpen() && (isMember(member, "Sheets") || isMember(member, "Worksheets")))
        return std::make_unique<ExcelSheets>(workbook);
    return nullptr;
}
