#pragma once

#include "excelobject.h"

class WorkbookData;

// A workbook's Sheets collection, counted from 1.
class ExcelSheets : public ExcelObject
{
public:
    explicit ExcelSheets(std::shared_ptr<WorkbookData> workbook);

    QVariant dynamicCall(const char *member, const QVariantList &args = {}, bool *ok = nullptr) override;
    std::unique_ptr<IAutomationObject> querySubObject(const char *member, const QVariantList &args = {}) override;

private:
    std::shared_ptr<WorkbookData> workbook;
};
