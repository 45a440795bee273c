#pragma once

#include "excelobject.h"

class SheetContents;

// One worksheet: hands out Cells(row, column) and Range("B2:F4").
class ExcelWorksheet : public ExcelObject
{
public:
    explicit ExcelWorksheet(std::shared_ptr<SheetContents> sheet);

    std::unique_ptr<IAutomationObject> querySubObject(const char *member, const QVariantList &args = {}) override;

private:
    std::shared_ptr<SheetContents> sheet;
};
