#pragma once

struct ChartPoint;

// Points as the display path makes them: a UTC time stamp one second apart and a
// read-out text (shared, so that the figures are those of the chart's storage).
namespace BenchPoints {
ChartPoint *make(int index, double value);
}
