#include "windowicon.h"

namespace Platform {

// Rendered at build time from the same drawing as the desktop entry's icon,
// for a window started where no desktop entry names one.
QIcon windowIcon()
{
    QIcon icon;
    for (int pixels : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/image/meterview_%1.png").arg(pixels), QSize(pixels, pixels));
    return icon;
}

} // namespace Platform
