#include "recordingheap.h"

namespace Platform {

void prepareRecordingHeap() {}

} // namespace Platform
