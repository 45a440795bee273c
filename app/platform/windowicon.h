#pragma once

#include <QIcon>

namespace Platform {

// The main window's icon. On Windows it is null: Qt takes the window and
// taskbar icon from the program file's IDI_ICON1 resource.
QIcon windowIcon();

} // namespace Platform
