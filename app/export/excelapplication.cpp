#include "excelapplication.h"

#include "excelworkbook.h"
#include "excelworkbooks.h"

ExcelApplication::ExcelApplication()
    : workbooks(std::make_shared<WorkbookList>())
{
}

bool ExcelApplication::setControl(const QString &name)
{
    bound = name.compare(QLatin1String("Excel.Application"), Qt::CaseInsensitive) == 0;
    return bound;
}

QVariant ExcelApplication::dynamicCall(const char *member, const QVariantList &args, bool *ok)
{
    if (!bound)
        return ExcelObject::dynamicCall(member, args, ok);
    for (const char *property : {"Visible", "DisplayAlerts"}) {
        if (isPropertyWrite(member, property, args)) {
            setProperty(property, args.first());
            return carriedOut(ok);
        }
    }
    if (isMember(member, "Visible"))
        return carriedOut(ok, visible);
    if (isMember(member, "DisplayAlerts"))
        return carriedOut(ok, displayAlerts);
    if (isMember(member, "Quit")) {
        for (const auto &workbook : *workbooks)
            workbook->close();
        workbooks->clear();
        return carriedOut(ok);
    }
    return ExcelObject::dynamicCall(member, args, ok);
}

bool ExcelApplication::setProperty(const char *name, const QVariant &value)
{
    if (!bound)
        return false;
    if (isMember(name, "Visible"))
        visible = value.toBool();
    else if (isMember(name, "DisplayAlerts"))
        displayAlerts = value.toBool();
    else
        return false;
    return true;
}

std::unique_ptr<IAutomationObject> ExcelApplication::querySubObject(const char *member, const QVariantList &)
{
    if (!bound)
        return nullptr;
    if (isMember(member, "Workbooks"))
        return std::make_unique<ExcelWorkbooks>(workbooks);
    if (isMember(member, "ActiveWorkbook")) {
        for (auto workbook = workbooks->rbegin(); workbook != workbooks->rend(); ++workbook) {
            if ((*workbook)->isOpen())
                return std::make_unique<ExcelWorkbook>(*workbook);
        }
    }
    return nullptr;
}
