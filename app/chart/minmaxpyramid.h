#pragma once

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

    // Heap bytes held, for the memory figures of the benchmark.
    std::size_t capacityBytes() const;

private:
    struct Node
    {
        double min;
        double max;
    };

    void scan(int first, int last, Node &into) const;

    std::vector<double> values;
    std::vector<std::vector<Node>> levels; // levels[0]: one node per full block
    std::vector<int> nonFinite;
};
