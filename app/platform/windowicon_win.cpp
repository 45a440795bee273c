#include "windowicon.h"

namespace Platform {

QIcon windowIcon()
{
    return QIcon();
}

} // namespace Platform
