#include "polylinedecimation.h"

#include "chartscale.h"
#include "minmaxpyramid.h"

#include <algorithm>
#include <cmath>

int PolylineMapping::x(int index) const
{
    return ChartMath::truncToInt((index - viewFirst) * xStep + left);
}

int PolylineMapping::y(double value) const
{
    return ChartMath::truncToInt(zeroLineY - yScale * value);
}

namespace {

class RunBuilder
{
public:
    RunBuilder(const MinMaxPyramid &values, const PolylineMapping &mapping)
        : values(values), mapping(mapping)
    {
    }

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
        appendColumns(first + 2, last - 1);
        polygon << vertex(last);
        return polygon;
    }

private:
    QPoint vertex(int index) const { return QPoint(mapping.x(index), mapping.y(values.value(index))); }

    void appendUnique(const QPoint &p)
    {
        if (polygon.last() != p)
            polygon << p;
    }

    // Last index in first ... last that still lands in pixel column `column`.
    int lastInColumn(int first, int last, int column) const
    {
        const double reach = std::ceil((column + 1 - mapping.left) / mapping.xStep);
        int j = last;
        if (reach < double(last - mapping.viewFirst))
            j = std::max(first, mapping.viewFirst + static_cast<int>(reach) - 1);
        while (j < last && mapping.x(j + 1) == column)
            ++j;
        while (j > first && mapping.x(j) > column)
            --j;
        return j;
    }

    // Vertices first ... last, the previous vertex (first - 1) already placed.
    void appendColumns(int first, int last)
    {
        for (int i = first; i <= last;) {
            const int column = mapping.x(i);
            const int end = lastInColumn(i, last, column);
            if (end - i < 4) {
                for (int k = i; k <= end; ++k)
                    appendUnique(vertex(k));
            } else {
                const MinMaxPyramid::Extremes extremes = values.range(i, end);
                appendUnique(vertex(i));
                appendUnique(QPoint(column, mapping.y(extremes.min)));
                appendUnique(QPoint(column, mapping.y(extremes.max)));
                appendUnique(vertex(end));
            }
            i = end + 1;
        }
    }

    const MinMaxPyramid &values;
    const PolylineMapping &mapping;
    QPolygon polygon;
};

} // namespace

QVector<QPolygon> decimatedPolylines(const MinMaxPyramid &values, int first, int last,
                                     const PolylineMapping &mapping)
{
    QVector<QPolygon> polylines;
    first = std::max(first, 0);
    last = std::min(last, values.size() - 1);
    RunBuilder builder(values, mapping);
    const std::vector<int> &gaps = values.nonFiniteIndices();
    auto gap = std::lower_bound(gaps.begin(), gaps.end(), first);
    int runFirst = first;
    while (runFirst <= last) {
        const int runEnd = (gap != gaps.end() && *gap <= last) ? *gap : last + 1; // exclusive
        if (runFirst < runEnd)
            polylines << builder.build(runFirst, runEnd - 1);
        runFirst = runEnd + 1;
        if (gap != gaps.end() && *gap < runFirst)
            ++gap;
    }
    return polylines;
}
