#pragma once

#include "excelobject.h"
#include "workbookdata.h"

// The Workbooks collection: Add opens a new workbook, which becomes the
// active one.
class ExcelWorkbooks : public ExcelObject
{
public:
    explicit ExcelWorkbooks(std::shared_ptr<WorkbookList> workbooks);

    QVariant dynamicCall(const char *member, const QVariantList &args = {}, bool *ok = nullptr) override;
    std::unique_ptr<IAutomationObject> querySubObject(const char *member, const QVariantList &args = {}) override;

private:
    std::shared_ptr<WorkbookData> add();

    std::shared_ptr<WorkbookList> workbooks;
};
