#pragma once

namespace DisplayScaling {

// Turns on Qt's display scaling for the whole program: sizes given in pixels
// are device-independent, scaled by the display's factor as Windows or the
// desktop sets it (125 % and 150 % as they are, not rounded to 100 % or
// 200 %), and icons are drawn from their full-resolution images. Must run
// before the QApplication is made.
void enable();

} // namespace DisplayScaling
