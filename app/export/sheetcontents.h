#pragma once

#include "cellrange.h"
#include "cellvalue.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// What has been assigned to one worksheet: values and number formats, in the
// order of assignment. A block of values keeps the caller's list itself, so a
// large table costs no copy; a cell's content is worked out, as Excel would
// have stored it, when it is read or written out.
class SheetContents
{
public:
    // A scalar fills the whole range; a list of row lists (or one row list)
    // fills it from the top-left cell, cut to the range. Cells the list does
    // not reach keep what they held.
    void assign(const CellRange &range, const QVariant &value);
    void setNumberFormat(const CellRange &range, const QString &format);

    CellValue cell(int row, int column) const;
    QString numberFormat(int row, int column) const;

    // Calls visit for every cell that holds something, row by row from the top
    // and left to right, with its content and its number format ("General"
    // when none was set). Stops early, giving false, when visit does.
    using Visitor = std::function<bool(int row, int column, const CellValue &cell, const QString &format)>;
    bool forEachCell(const Visitor &visit) const;

private:
    enum class Shape { Scalar, Row, Rows };
    struct Block
    {
        quint64 order;
        CellRange area; // cut to the extent of the list
        QVariant value;
        Shape shape;
    };
    struct Single
    {
        quint64 order;
        QVariant value;
    };
    struct Format
    {
        quint64 order;
        CellRange area;
        QString format;
    };

    // The value a block gives a cell, or nullptr where it gives none.
    static const QVariant *blockValue(const Block &block, int row, int column);
    // The latest assignment to a cell and its order; nullptr when none.
    const QVariant *assigned(int row, int column, quint64 &order) const;
    QString formatBefore(int row, int column, quint64 order) const;
    CellValue content(int row, int column, const QVariant &value, quint64 order) const;
    // The first row at or below row that may hold something; 0 when none.
    int nextRow(int row) const;

    std::vector<Block> blocks;
    std::map<std::pair<int, int>, Single> singles;
    std::vector<Format> formats;
    quint64 nextOrder = 0;
};
