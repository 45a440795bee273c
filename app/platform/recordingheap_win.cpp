#include "recordingheap.h"

#include <malloc.h>

namespace Platform {

void prepareRecordingHeap()
{
    // The largest threshold the C library takes.
    _set_sbh_threshold(1016);
}

} // namespace Platform
