/*
 * Keeps a sheet as a log of assignments, not a grid: lone cells go to a map, ranges and lists to a
 * vector of blocks, number formats to a second vector, with orders drawn from the one counter
 * nextOrder. Reading a cell finds its latest value, then the format that was in force before that
 * value, and makes the content from both. Both vectors are searched from the back, so they must
 * stay in ascending order.
 */
#include "sheetcontents.h"

#include <algorithm>
#include <climits>

namespace {
// Points into the variant itself, so the result holds only while value exists unchanged. Other
// list types, such as QStringList, give nullptr and count as scalars.
const QVariantList *listOf(const QVariant &value)
{
    return value.userType() == QMetaType::QVariantList ? static_cast<const QVariantList *>(value.constData())
                                                       : nullptr;
}

const QString generalFormat = QStringLiteral("General");
} // namespace

void SheetContents::assign(const CellRange &range, const QVariant &value)
{
    const quint64 order = nextOrder++;
    const QVariantList *rows = listOf(value);
    // A new single replaces the old one at its cell, which could not win again. A one-cell list
    // still becomes a block.
    if (!rows && range.rowCount() == 1 && range.columnCount() == 1) {
        singles[{range.top, range.left}] = Single{order, value};
        return;
    }
    Block block{order, range, value, Shape::Scalar};
    if (rows) {
        int width = 0;
        int height = 1;
        // The first element alone decides the shape; a later row that is no list counts as one
        // cell wide.
        if (!rows->isEmpty() && listOf(rows->first())) {
            block.shape = Shape::Rows;
            height = rows->size();
            for (const QVariant &row : *rows) {
                const QVariantList *cells = listOf(row);
                width = std::max(width, cells ? int(cells->size()) : 1);
            }
        } else {
            block.shape = Shape::Row;
            width = rows->size();
        }
        if (width == 0)
            return;
        // Three rows of range from row 2 and a list of two rows give 2 + min(3, 2) - 1 = 3.
        // blockValue() indexes the list by row relying on this cut.
        block.area.bottom = range.top + std::min(range.rowCount(), height) - 1;
        block.area.right = range.left + std::min(range.columnCount(), width) - 1;
    }
    blocks.push_back(std::move(block));
}

void SheetContents::setNumberFormat(const CellRange &range, const QString &format)
{
    formats.push_back(Format{nextOrder++, range, format});
}

const QVariant *SheetContents::blockValue(const Block &block, int row, int column)
{
    if (!block.area.contains(row, column))
        return nullptr;
    if (block.shape == Shape::Scalar)
        return &block.value;
    const QVariantList &rows = *listOf(block.value);
    if (block.shape == Shape::Row)
        return &rows.at(column - block.area.left);
    const QVariant &rowValue = rows.at(row - block.area.top);
    const QVariantList *cells = listOf(rowValue);
    if (!cells)
        return column == block.area.left ? &rowValue : nullptr;
    // Rows may differ in length: past the end of a short one, an older assignment shows through.
    const int index = column - block.area.left;
    return index < cells->size() ? &cells->at(index) : nullptr;
}

const QVariant *SheetContents::assigned(int row, int column, quint64 &order) const
{
    const QVariant *value = nullptr;
    const auto single = singles.find({row, column});
    if (single != singles.end()) {
        value = &single->second.value;
        order = single->second.order;
    }
    // Newest first: with a single of order 5 and blocks of 3 and 7, block 7 is tried and block 3
    // ends the search.
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        if (value && block->order < order)
            break;
        if (const QVariant *fromBlock = blockValue(*block, row, column)) {
            order = block->order;
            return fromBlock;
        }
    }
    return value;
}

// A format set after the value has a higher order and is passed over, so it does not change how
// that value is read.
QString SheetContents::formatBefore(int row, int column, quint64 order) const
{
    for (auto format = formats.rbegin(); format != formats.rend(); ++format) {
        if (format->order < order && format->area.contains(row, column))
            return format->format;
    }
    return generalFormat;
}

CellValue SheetContents::content(int row, int column, const QVariant &value, quint64 order) const
{
    return CellValue::fromAssigned(value, formatBefore(row, column, order));
}

CellValue SheetContents::cell(int row, int column) const
{
    quint64 order = 0;
    const QVariant *value = assigned(row, column, order);
    return value ? content(row, column, *value, order) : CellValue();
}

QString SheetContents::numberFormat(int row, int column) const
{
    // nextOrder is above each order given out, so here the latest format wins, even one set after
    // the value.
    return formatBefore(row, column, nextOrder);
}

// With a block in rows 2 to 4 and a single in row 9, row 1 gives 2, row 5 gives 9 and row 10 gives
// 0.
int SheetContents::nextRow(int row) const
{
    int next = INT_MAX;
    for (const Block &block : blocks) {
        if (block.area.bottom >= row)
            next = std::min(next, std::max(block.area.top, row));
    }
    const auto single = singles.lower_bound({row, 0});
    if (single != singles.end())
        next = std::min(next, single->first.first);
    return next == INT_MAX ? 0 : next;
}

bool SheetContents::forEachCell(const Visitor &visit) const
{
    std::vector<int> columns;
    for (int row = nextRow(1); row > 0; row = row < CellRange::maxRows ? nextRow(row + 1) : 0) {
        columns.clear();
        int sources = 0;
        for (const Block &block : blocks) {
            if (block.area.top <= row && block.area.bottom >= row) {
                ++sources;
                for (int column = block.area.left; column <= block.area.right; ++column)
                    columns.push_back(column);
            }
        }
        const auto rowBegin = singles.lower_bound({row, 0});
        const auto rowEnd = singles.lower_bound({row + 1, 0});
        if (rowBegin != rowEnd)
            ++sources;
        for (auto single = rowBegin; single != rowEnd; ++single)
            columns.push_back(single->first.second);
        // One source lists its columns ascending and without repeats, but two can overlap: a block
        // over columns 1 to 3 and a single in 2 give 1, 2, 3, 2, which must become 1, 2, 3.
        if (sources > 1) {
            std::sort(columns.begin(), columns.end());
            columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        }
        for (int column : columns) {
            quint64 order = 0;
            const QVariant *value = assigned(row, column, order);
            if (!value)
                continue;
            const CellValue cell = content(row, column, *value, order);
            if (cell.kind != CellValue::Kind::Empty && !visit(row, column, cell, numberFormat(row, column)))
                return false;
        }
    }
    return true;
}
