#include "minmaxpyramid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double Inf = std::numeric_limits<double>::infinity();

// A hint to start loading the cache line at p; no effect where unsupported.
inline void prefetch(const void *p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

void merge(double &min, double &max, double lo, double hi)
{
    min = std::min(min, lo);
    max = std::max(max, hi);
}
} // namespace

void MinMaxPyramid::append(double value)
{
    if (!std::isfinite(value))
        nonFinite.push_back(size());
    values.push_back(value);
    if (values.size() % BlockSize != 0)
        return;

    // A block is full: summarise it, then carry pairs upward.
    Node node{Inf, -Inf};
    scan(size() - BlockSize, size() - 1, node);
    for (size_t level = 0;; ++level) {
        if (levels.size() == level)
            levels.emplace_back();
        std::vector<Node> &nodes = levels[level];
        nodes.push_back(node);
        if (nodes.size() % 2 != 0)
            break;
        const Node &left = nodes[nodes.size() - 2];
        node = Node{std::min(left.min, node.min), std::max(left.max, node.max)};
    }
}

void MinMaxPyramid::clear()
{
    values = {};
    levels = {};
    nonFinite = {};
}

void MinMaxPyramid::scan(int first, int last, Node &into) const
{
    for (int i = first; i <= last; ++i) {
        const double v = values[static_cast<size_t>(i)];
        if (std::isfinite(v))
            merge(into.min, into.max, v, v);
    }
}

MinMaxPyramid::Extremes MinMaxPyramid::range(int first, int last) const
{
    first = std::max(first, 0);
    last = std::min(last, size() - 1);
    Node result{Inf, -Inf};
    if (first > last)
        return {0.0, 0.0, false};

    // Whole blocks strictly inside the range come from the pyramid, the ragged
    // ends from the values.
    int blockFirst = (first + BlockSize - 1) / BlockSize;
    int blockEnd = (last + 1) / BlockSize; // exclusive
    if (blockFirst >= blockEnd) {
        scan(first, last, result);
    } else {
        scan(first, blockFirst * BlockSize - 1, result);
        scan(blockEnd * BlockSize, last, result);
        for (size_t level = 0; blockFirst < blockEnd; ++level) {
            const std::vector<Node> &nodes = levels[level];
            if (blockFirst % 2 != 0) {
                merge(result.min, result.max, nodes[blockFirst].min, nodes[blockFirst].max);
                ++blockFirst;
            }
            if (blockEnd % 2 != 0) {
                --blockEnd;
                merge(result.min, result.max, nodes[blockEnd].min, nodes[blockEnd].max);
            }
            blockFirst /= 2;
            blockEnd /= 2;
        }
    }
    if (result.min > result.max)
        return {0.0, 0.0, false};
    return {result.min, result.max, true};
}

size_t MinMaxPyramid::capacityBytes() const
{
    size_t bytes = values.capacity() * sizeof(double) + nonFinite.capacity() * sizeof(int);
    for (const std::vector<Node> &nodes : levels)
        bytes += nodes.capacity() * sizeof(Node);
    return bytes;
}

void MinMaxPyramid::prefetchDescent(size_t level, size_t block) const
{
    for (size_t depth = 1; depth <= PrefetchDepth; ++depth)
        prefetchDescendants(level, block, depth);
}

// The nodes `depth` levels below node `block` of `level`, or, below level 0,
// the values that node covers.
void MinMaxPyramid::prefetchDescendants(size_t level, size_t block, size_t depth) const
{
    constexpr size_t NodesPerLine = 64 / sizeof(Node);
    constexpr size_t ValuesPerLine = 64 / sizeof(double);
    if (level >= depth) {
        const std::vector<Node> &nodes = levels[level - depth];
        const size_t first = block << depth;
        const size_t end = std::min(first + (size_t(1) << depth), nodes.size());
        for (size_t k = first; k < end; k += NodesPerLine)
            prefetch(&nodes[k]);
        return;
    }
    const size_t first = (block << level) * BlockSize;
    const size_t end = std::min(first + (size_t(BlockSize) << level), values.size());
    for (size_t k = first; k < end; k += ValuesPerLine)
        prefetch(&values[k]);
}

void MinMaxPyramid::prefetchEnd(int last) const
{
    if (last < 0 || last >= size())
        return;
    constexpr int PerLine = 64 / sizeof(double);
    for (int i = std::max(0, last - 48); i <= last + PerLine - 1 && i < size(); i += PerLine)
        prefetch(&values[size_t(i)]);
    size_t end = size_t(last) + 1;
    for (const std::vector<Node> &nodes : levels) {
        end /= (&nodes == &levels.front()) ? BlockSize : 2;
        if (end == 0)
            break;
        prefetch(&nodes[std::min(end, nodes.size()) - 1]);
    }
}
