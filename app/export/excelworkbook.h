#pragma once

#include "excelobject.h"

class WorkbookData;

// One workbook: its Sheets, SaveAs (written by XlsxFileWriter) and Close.
class ExcelWorkbook : public ExcelObject
{
public:
    explicit ExcelWorkbook(std::shared_ptr<WorkbookData> workbook);

    QVariant dynamicCall(const char *member, const QVariantList &args = {}, bool *ok = nullptr) override;
    std::unique_ptr<IAutomationObject> querySubObject(const char *member, const QVariantList &args = {}) override;

private:
    std::shared_ptr<WorkbookData> workbook;
};
