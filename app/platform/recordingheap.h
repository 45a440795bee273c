#pragma once

namespace Platform {

// Sets up the C library's heap for a long recording. Must run first thing
// in main, before anything is allocated. On Linux this does nothing.
//
// On Windows it turns on the C library's small-block heap for blocks under
// 1 KiB. Under Wine (8.0) the C library's heap keeps its free blocks above
// 256 bytes in a few lists that an allocation walks until a block is large
// enough: the many small records of a long recording, allocated among the
// short-lived buffers of each reading, leave more and more gaps in those
// lists, and the recording slowed as the tables grew (a million readings:
// from 1160 to 560 a second). Kept apart, the small blocks no longer break up
// the large ones. Windows' own C library uses the system heap and ignores the
// setting.
void prepareRecordingHeap();

} // namespace Platform
