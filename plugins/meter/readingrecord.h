#pragma once

class DmmData;
class QDateTime;

namespace hx402r {
struct Measurement;
}

// A new, completely filled record for one decoded reading, without a parent.
// The digit lists hold 3 (store, recall), 2 (timer) and 5 (comparator)
// values whether or not their indication is active.
DmmData *makeRecord(const hx402r::Measurement &measurement, const QDateTime &timestamp);
