#pragma once

#include <QString>

#include <memory>
#include <vector>

class SheetContents;

// One workbook of our Excel stand-in: its worksheets, and whether it is still
// open. A new workbook has one sheet, "Sheet1", as Excel's default has.
class WorkbookData
{
public:
    WorkbookData();

    int sheetCount() const { return int(sheets.size()); }
    // 1-based, as Excel counts; nullptr outside.
    std::shared_ptr<SheetContents> sheet(int index) const;
    QString sheetName(int index) const;

    bool isOpen() const { return open; }
    void close() { open = false; }

private:
    std::vector<std::shared_ptr<SheetContents>> sheets;
    bool open = true;
};

using WorkbookList = std::vector<std::shared_ptr<WorkbookData>>;
