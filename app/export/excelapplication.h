#pragma once

#include "excelobject.h"
#include "workbookdata.h"

// "Excel.Application" of our stand-in: holds the open workbooks, hands out
// the Workbooks collection and the active workbook, and quits by closing them.
class ExcelApplication : public ExcelObject
{
public:
    ExcelApplication();

    bool setControl(const QString &name) override;
    QVariant dynamicCall(const char *member, const QVariantList &args = {}, bool *ok = nullptr) override;
    bool setProperty(const char *name, const QVariant &value) override;
    std::unique_ptr<IAutomationObject> querySubObject(const char *member, const QVariantList &args = {}) override;

private:
    std::shared_ptr<WorkbookList> workbooks;
    bool bound = false;
    bool visible = false;
    bool displayAlerts = true;
};
