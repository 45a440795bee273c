#pragma once

#include <optional>

class QString;

// A rectangle of worksheet cells, 1-based and inclusive, within Excel's sheet
// limits.
struct CellRange
{
    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384;

    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;

    // "B2", "$B$2" or "B2:F4"; corners may come in any order, as in Excel
    // ("B2:B1" is B1:B2). Anything else, or a cell past the limits, gives none.
    static std::optional<CellRange> parse(const QString &reference);
    static std::optional<CellRange> cell(int row, int column);

    bool contains(int row, int column) const
    {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
    int rowCount() const { return bottom - top + 1; }
    int columnCount() const { return right - left + 1; }
};
