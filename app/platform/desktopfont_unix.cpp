#include "desktopfont.h"

namespace Platform {

void useDesktopFont() {}

} // namespace Platform
