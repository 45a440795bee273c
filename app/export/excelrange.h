#pragma once

#include "cellrange.h"
#include "excelobject.h"

class SheetContents;

// A range of cells (a single cell from Cells too): its Value and NumberFormat.
class ExcelRange : public ExcelObject
{
public:
    ExcelRange(std::shared_ptr<SheetContents> sheet, const CellRange &range);

    QVariant dynamicCall(const char *member, const QVariantList &args = {}, bool *ok = nullptr) override;
    bool setProperty(const char *name, const QVariant &value) override;

private:
    QVariant value() const;

    std::shared_ptr<SheetContents> sheet;
    CellRange range;
};
