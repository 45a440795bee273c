#include "polylinedecimation.h"

#include "chartscale.h"
#include "minmaxpyramid.h"

#include <algorithm>
#include <cmath>

namespace {

// Why this suffices: without antialiasing a 1-pixel pen is drawn by a line
// stepper that sets, for a segment inside one pixel column, the rows from its
// upper to its lower end with the lower end left out, unless the segment turns
// back upward from there; where it enters and leaves a column depends on the
// segment before it, and zero-length segments paint nothing. Within a column the
// full polyline therefore paints every row from the highest to the lowest, the
// lowest only when a point between the column's first and last row runs reaches
// it, plus what its entry and exit segments paint. The polyline keeps the
// column's first vertex, the first vertex on another row (the entry), the last
// vertex on another row than the last one and the last one (the exit); one
// vertical line, square-capped, paints the rows between, so the polyline no
// longer climbs to the column's extremes and back.
class RunBuilder
{
public:
    RunBuilder(const MinMaxPyramid &values, const PolylineMapping &mapping, ColumnCache *cache)
        : values(values), mapping(mapping), cache(cache)
    {
    }

    // The vertical lines of the dense columns of every run built so far.
    QVector<QLine> takeColumns() { return std::move(columns); }

    // The polyline through the finite points first ... last.
    QPolygon build(int first, int last)
    {
        polygon = QPolygon();
        if (last - first < 3) {
            for (int i = first; i <= last; ++i)
                polygon << vertex(i);
            return polygon;
        }
        // The end segments stay exactly as they are, so the pen's caps fall alike.
        polygon << vertex(first) << vertex(first + 1);
        int end = lastInColumn(first + 1, last - 1, mapping.column(first + 1));
        for (int i = first + 1; i <= last - 1;) {
            const int nextEnd = end < last - 1 ? lastInColumn(end + 1, last - 1, mapping.column(end + 1)) : end;
            values.prefetchEnd(nextEnd);
            appendColumn(i, end);
            i = end + 1;
            end = nextEnd;
        }
        polygon << vertex(last);
        return polygon;
    }

private:
    QPoint vertex(int index) const { return QPoint(mapping.x(index), y(index)); }
    int y(int index) const { return mapping.y(values.value(index)); }

    // Appends a vertex. A repeated vertex is a zero-length segment, and a vertex
    // inside a straight vertical run (u, v, w with v between) only splits one
    // segment in two: the stepper paints the same rows and leaves the same state
    // either way, so neither is kept. The first two vertices always stay.
    void append(const QPoint &p)
    {
        QPoint &last = polygon.last();
        if (last == p)
            return;
        const int n = polygon.size();
        if (n >= 3) {
            const QPoint &before = polygon.at(n - 2);
            if (before.x() == last.x() && last.x() == p.x()
                && ((before.y() < last.y() && last.y() < p.y()) || (before.y() > last.y() && last.y() > p.y()))) {
                last = p;
                return;
            }
        }
        polygon << p;
    }

    // Last index in first ... last that still lands in logical pixel column `column`.
    int lastInColumn(int first, int last, int column) const
    {
        const double reach = std::ceil((column + 1 - mapping.left) / mapping.xStep);
        int j = last;
        if (reach < double(last - mapping.viewFirst))
            j = std::max(first, mapping.viewFirst + static_cast<int>(reach) - 1);
        while (j < last && mapping.column(j + 1) == column)
            ++j;
        while (j > first && mapping.column(j) > column)
            --j;
        return j;
    }

    // The row usually changes within a few points: look there first, where the
    // values are in the cache, then ask the pyramid.
    template <typename Hit>
    int firstOtherRow(int first, int last, int row, Hit hit) const
    {
        const int near = std::min(last, first + NearScan);
        for (int i = first; i <= near; ++i) {
            if (y(i) != row)
                return i;
        }
        return near < last ? values.findFirst(near + 1, last, hit) : -1;
    }

    template <typename Hit>
    int lastOtherRow(int first, int last, int row, Hit hit) const
    {
        const int near = std::max(first, last - NearScan);
        for (int i = last; i >= near; --i) {
            if (y(i) != row)
                return i;
        }
        return near > first ? values.findLast(first, near - 1, hit) : -1;
    }

    static constexpr int NearScan = 48;

    // The vertices i0 ... j of one pixel column, vertex i0 - 1 already placed.
    void appendColumn(int i0, int j)
    {
        if (j - i0 <= 3) {
            for (int k = i0; k <= j; ++k)
                append(vertex(k));
            return;
        }
        const int column = mapping.x(i0);
        ColumnCache::Column scratch;
        ColumnCache::Column &found = cache ? cache->at(mapping.column(i0), mapping) : scratch;
        if (!stillHolds(found, i0, j))
            found = denseColumn(i0, j, column);
        found.first = i0;
        found.last = j;
        // The rows come from what was found, so a reused column reads no values.
        const auto at = [this](int index, int row) { return QPoint(mapping.x(index), row); };
        append(at(i0, found.rowFirst));
        if (found.entry >= 0) {
            const bool crossing = found.entry > found.exit;
            append(crossing ? at(found.exit, found.exitRow) : at(found.entry, found.entryRow));
            append(crossing ? at(found.entry, found.entryRow) : at(found.exit, found.exitRow));
            if (found.hasLine)
                columns << found.line;
        }
        append(at(j, found.rowLast));
    }

    // Whether what was found for the column's points still holds for i0 ... j.
    // An append shifts a column's bounds by a point or two: the entry, exit and
    // line stay as they were when the points dropped at the start lie on the
    // first row and those added at the end on the last row, and the exit point
    // is not among the dropped ones.
    bool stillHolds(const ColumnCache::Column &known, int i0, int j) const
    {
        constexpr int MaxShift = 2;
        if (known.first < 0 || i0 < known.first || j < known.last || i0 - known.first > MaxShift
            || j - known.last > MaxShift || i0 >= j)
            return false;
        if (i0 == known.first && j == known.last)
            return true;
        for (int k = known.first + 1; k <= i0; ++k) {
            if (y(k) != known.rowFirst)
                return false;
        }
        for (int k = known.last + 1; k <= j; ++k) {
            if (y(k) != known.rowLast)
                return false;
        }
        return known.exit < 0 || known.exit >= i0;
    }

    // The entry and exit points of a dense column and, when the points between
    // them climb beyond, the vertical line that paints their rows.
    ColumnCache::Column denseColumn(int i0, int j, int column) const
    {
        ColumnCache::Column result;
        const int rowFirst = y(i0);
        const int rowLast = y(j);
        result.rowFirst = rowFirst;
        result.rowLast = rowLast;
        // Whether a value range may hold a value drawn on another row than `row`;
        // rows fall as values rise, so the ends of the range decide.
        const auto otherRow = [this](int row) {
            return [this, row](double lo, double hi) { return mapping.y(lo) != row || mapping.y(hi) != row; };
        };
        result.entry = firstOtherRow(i0 + 1, j, rowFirst, otherRow(rowFirst));
        if (result.entry < 0)
            return result;
        result.entryRow = y(result.entry);
        result.exit = lastOtherRow(i0, j - 1, rowLast, otherRow(rowLast));
        result.exitRow = result.exit >= 0 ? y(result.exit) : rowLast;
        if (result.entry <= result.exit) {
            // Rows fall as values rise: the top row is that of the largest value.
            const MinMaxPyramid::Extremes extremes = values.range(result.entry, result.exit);
            const int innerBottom = mapping.y(extremes.min);
            const int top = std::min({rowFirst, rowLast, mapping.y(extremes.max)});
            const int bottom = std::max({rowFirst, rowLast, innerBottom});
            result.hasLine = true;
            result.line = QLine(column, top, column, innerBottom == bottom ? bottom : bottom - 1);
        }
        return result;
    }

    const MinMaxPyramid &values;
    const PolylineMapping &mapping;
    ColumnCache *cache;
    QPolygon polygon;
    QVector<QLine> columns;
};

} // namespace

ColumnCache::Column &ColumnCache::at(int x, const PolylineMapping &mapping)
{
    if (mapping.zeroLineY != zeroLineY || mapping.yScale != yScale || mapping.grid.ratio != ratio) {
        columns.clear();
        zeroLineY = mapping.zeroLineY;
        yScale = mapping.yScale;
        ratio = mapping.grid.ratio;
    }
    const size_t slot = size_t(std::max(x, 0));
    if (slot >= columns.size())
        columns.resize(slot + 1);
    return columns[slot];
}

DecimatedSeries decimatedSeries(const MinMaxPyramid &values, int first, int last, const PolylineMapping &mapping,
                                ColumnCache *cache)
{
    DecimatedSeries series;
    first = std::max(first, 0);
    last = std::min(last, values.size() - 1);
    RunBuilder builder(values, mapping, cache);
    const std::vector<int> &gaps = values.nonFiniteIndices();
    auto gap = std::lower_bound(gaps.begin(), gaps.end(), first);
    int runFirst = first;
    while (runFirst <= last) {
        const int runEnd = (gap != gaps.end() && *gap <= last) ? *gap : last + 1; // exclusive
        if (runFirst < runEnd)
            series.polylines << builder.build(runFirst, runEnd - 1);
        runFirst = runEnd + 1;
        if (gap != gaps.end() && *gap < runFirst)
            ++gap;
    }
    series.columns = builder.takeColumns();
    return series;
}

namespace {

// Per device column, a digest of everything the series draw from that column
// (vertices in order, where polylines start and end, vertical lines), and the
// columns that hold any of it marked as used.
void digestColumns(const std::vector<DecimatedSeries> &series, std::vector<quint64> &digests,
                   std::vector<char> &used)
{
    const int width = int(digests.size());
    const auto mix = [&](int x, quint64 value) {
        if (x < 0 || x >= width)
            return;
        quint64 &d = digests[size_t(x)];
        d = (d ^ value) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
        used[size_t(x)] = 1;
    };
    for (size_t k = 0; k < series.size(); ++k) {
        const quint64 tag = quint64(k + 1) << 40;
        for (const QPolygon &polyline : series[k].polylines) {
            for (int i = 0; i < polyline.size(); ++i) {
                const quint64 ends = (i == 0 ? 1ULL : 0) | (i == polyline.size() - 1 ? 2ULL : 0);
                mix(polyline.at(i).x(), tag | ends << 36 | quint32(polyline.at(i).y()));
            }
        }
        for (const QLine &line : series[k].columns)
            mix(line.x1(), tag | 4ULL << 36 | (quint64(quint32(line.y1())) << 16 ^ quint32(line.y2())));
    }
}

} // namespace

QVector<QPair<int, int>> changedColumns(const std::vector<DecimatedSeries> &before,
                                        const std::vector<DecimatedSeries> &now, int penWidth, int width)
{
    QVector<QPair<int, int>> ranges;
    if (width <= 0)
        return ranges;
    std::vector<quint64> old(size_t(width), 0);
    std::vector<quint64> fresh(size_t(width), 0);
    std::vector<char> used(size_t(width), 0);
    digestColumns(before, old, used);
    digestColumns(now, fresh, used);
    const int reach = penWidth + 1;
    int previous = -1; // the used column before x
    for (int x = 0; x < width; ++x) {
        if (!used[size_t(x)])
            continue;
        if (old[size_t(x)] == fresh[size_t(x)]) {
            previous = x;
            continue;
        }
        // The segments from the column before and to the column after change too.
        int next = x + 1;
        while (next < width && !used[size_t(next)])
            ++next;
        const int first = std::max(0, (previous >= 0 ? previous : x) - reach);
        const int end = std::min(width, (next < width ? next : x) + reach + 1);
        if (!ranges.isEmpty() && first <= ranges.last().second)
            ranges.last().second = std::max(ranges.last().second, end);
        else
            ranges.append({first, end});
        previous = x;
    }
    return ranges;
}
