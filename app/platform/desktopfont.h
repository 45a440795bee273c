#pragma once

namespace Platform {

// Gives the program's text the desktop's font. Must run once the
// QApplication exists. On Linux Qt's platform theme already takes the
// desktop's font, and this does nothing. On Windows it is Windows' message
// font (the one its own dialogs use), in the face Windows draws it with.
void useDesktopFont();

} // namespace Platform
