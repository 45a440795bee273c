#include "cellrange.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace {
// One "$B$2" cell reference into row and column.
bool parseCell(const QString &text, int &row, int &column)
{
    int i = 0;
    const int n = text.size();
    if (i < n && text.at(i) == QLatin1Char('$'))
        ++i;
    column = 0;
    const int lettersFrom = i;
    for (; i < n && text.at(i).toUpper() >= QLatin1Char('A') && text.at(i).toUpper() <= QLatin1Char('Z'); ++i) {
        column = column * 26 + (text.at(i).toUpper().unicode() - 'A' + 1);
        if (column > CellRange::maxColumns)
            return false;
    }
    if (i == lettersFrom)
        return false;
    if (i < n && text.at(i) == QLatin1Char('$'))
        ++i;
    row = 0;
    const int digitsFrom = i;
    for (; i < n && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        row = row * 10 + (text.at(i).unicode() - '0');
        if (row > CellRange::maxRows)
            return false;
    }
    return i > digitsFrom && i == n && row >= 1;
}
} // namespace

std::optional<CellRange> CellRange::parse(const QString &reference)
{
    const QStringList corners = reference.trimmed().split(QLatin1Char(':'));
    if (corners.size() > 2)
        return std::nullopt;
    int rows[2];
    int columns[2];
    for (int k = 0; k < 2; ++k) {
        if (!parseCell(corners.at(k % corners.size()).trimmed(), rows[k], columns[k]))
            return std::nullopt;
    }
    CellRange range;
    range.top = std::min(rows[0], rows[1]);
    range.bottom = std::max(rows[0], rows[1]);
    range.left = std::min(columns[0], columns[1]);
    range.right = std::max(columns[0], columns[1]);
    return range;
}

std::optional<CellRange> CellRange::cell(int row, int column)
{
    if (row < 1 || row > maxRows || column < 1 || column > maxColumns)
        return std::nullopt;
    return CellRange{row, column, row, column};
}
