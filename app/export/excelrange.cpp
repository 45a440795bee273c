#include "excelrange.h"

#include "sheetcontents.h"

ExcelRange::ExcelRange(std::shared_ptr<SheetContents> sheet, const CellRange &range)
    : sheet(std::move(sheet))
    , range(range)
{
}

QVariant ExcelRange::dynamicCall(const char *member, const QVariantList &args, bool *ok)
{
    for (const char *property : {"Value", "NumberFormat"}) {
        if (isPropertyWrite(member, property, args)) {
            setProperty(property, args.first());
            return carriedOut(ok);
        }
    }
    if (isMember(member, "Value"))
        return carriedOut(ok, value());
    if (isMember(member, "NumberFormat"))
        return carriedOut(ok, sheet->numberFormat(range.top, range.left));
    return ExcelObject::dynamicCall(member, args, ok);
}

bool ExcelRange::setProperty(const char *name, const QVariant &value)
{
    if (isMember(name, "Value"))
        sheet->assign(range, value);
    else if (isMember(name, "NumberFormat"))
        sheet->setNumberFormat(range, value.toString());
    else
        return false;
    return true;
}

// One cell gives its value; a block gives a list of row lists, as Excel does.
QVariant ExcelRange::value() const
{
    if (range.rowCount() == 1 && range.columnCount() == 1)
        return sheet->cell(range.top, range.left).toVariant();
    QVariantList rows;
    for (int row = range.top; row <= range.bottom; ++row) {
        QVariantList cells;
        for (int column = range.left; column <= range.right; ++column)
            cells.append(sheet->cell(row, column).toVariant());
        rows.append(QVariant(cells));
    }
    return rows;
}
