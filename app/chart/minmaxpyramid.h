#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The values of one series with a min/max pyramid over them, so that the extremes
// of any index range cost O(log n). Appending is amortised O(1). Non-finite values
// are kept in place but left out of every extreme, and their indices are listed so
// that a polyline can be broken at them.
class MinMaxPyramid
{
public:
    struct Extremes
    {
        double min;
        double max;
        bool any; // false when the range holds no finite value
    };

    // Values per block of the first summary level; above it each node covers two.
    static constexpr int BlockSize = 16;

    void append(double value);
    void clear();

    int size() const { return static_cast<int>(values.size()); }
    double value(int index) const { return values[static_cast<size_t>(index)]; }
    const std::vector<int> &nonFiniteIndices() const { return nonFinite; }

    // Extremes of the finite values with indices first ... last (clamped to the data).
    Extremes range(int first, int last) const;

    // First (last) index in first ... last whose value satisfies `hit`, or -1.
    // `hit(lo, hi)` must tell whether a value in lo ... hi may satisfy it, and be
    // exact for lo == hi; the search then costs O(log n). Meant for ranges of
    // finite values.
    template <typename Hit>
    int findFirst(int first, int last, Hit hit) const;
    template <typename Hit>
    int findLast(int first, int last, Hit hit) const;

    // Starts loading what a query ending at `last` will read, so that the misses of
    // the next pixel column overlap the work on this one.
    void prefetchEnd(int last) const;

    // Heap bytes held, for the memory figures of the benchmark.
    std::size_t capacityBytes() const;

private:
    struct Node
    {
        double min;
        double max;
    };

    void scan(int first, int last, Node &into) const;

    // A descent reads one node per level, each depending on the one before:
    // loading a few levels ahead lets those misses overlap.
    static constexpr size_t PrefetchDepth = 3;
    void prefetchDescent(size_t level, size_t block) const;
    void prefetchDescendants(size_t level, size_t block, size_t depth) const;

    std::vector<double> values;
    std::vector<std::vector<Node>> levels; // levels[0]: one node per full block
    std::vector<int> nonFinite;
};

template <typename Hit>
int MinMaxPyramid::findFirst(int first, int last, Hit hit) const
{
    last = std::min(last, size() - 1);
    for (int i = std::max(first, 0); i <= last;) {
        size_t block = size_t(i) / BlockSize;
        if (i % BlockSize != 0 || levels.empty() || block >= levels[0].size() || i + BlockSize - 1 > last) {
            const double v = value(i);
            if (hit(v, v))
                return i;
            ++i;
            continue;
        }
        // The largest node that starts at i and ends within the range.
        size_t level = 0;
        int span = BlockSize;
        while (level + 1 < levels.size() && block % 2 == 0 && block / 2 < levels[level + 1].size()
               && i + 2 * span - 1 <= last) {
            ++level;
            block /= 2;
            span *= 2;
        }
        const Node &node = levels[level][block];
        if (!hit(node.min, node.max)) {
            i += span;
            continue;
        }
        prefetchDescent(level, block);
        while (level > 0) {
            --level;
            const Node &left = levels[level][2 * block];
            block = hit(left.min, left.max) ? 2 * block : 2 * block + 1;
            prefetchDescendants(level, block, PrefetchDepth);
        }
        for (int k = int(block) * BlockSize; k < int(block + 1) * BlockSize; ++k) {
            const double v = value(k);
            if (hit(v, v))
                return k;
        }
        return -1; // unreachable for an exact hit test
    }
    return -1;
}

template <typename Hit>
int MinMaxPyramid::findLast(int first, int last, Hit hit) const
{
    first = std::max(first, 0);
    for (int i = std::min(last, size() - 1); i >= first;) {
        const size_t end = size_t(i + 1);
        if (end % BlockSize != 0 || levels.empty() || end / BlockSize > levels[0].size()
            || i - BlockSize + 1 < first) {
            const double v = value(i);
            if (hit(v, v))
                return i;
            --i;
            continue;
        }
        // The largest node that ends at i and starts within the range.
        size_t block = end / BlockSize - 1;
        size_t level = 0;
        int span = BlockSize;
        while (level + 1 < levels.size() && block % 2 == 1 && block / 2 < levels[level + 1].size()
               && i - 2 * span + 1 >= first) {
            ++level;
            block /= 2;
            span *= 2;
        }
        const Node &node = levels[level][block];
        if (!hit(node.min, node.max)) {
            i -= span;
            continue;
        }
        prefetchDescent(level, block);
        while (level > 0) {
            --level;
            const Node &right = levels[level][2 * block + 1];
            block = hit(right.min, right.max) ? 2 * block + 1 : 2 * block;
            prefetchDescendants(level, block, PrefetchDepth);
        }
        for (int k = int(block + 1) * BlockSize - 1; k >= int(block) * BlockSize; --k) {
            const double v = value(k);
            if (hit(v, v))
                return k;
        }
        return -1; // unreachable for an exact hit test
    }
    return -1;
}
