#pragma once

#include <QIcon>
#include <QString>

// The icon of a picture resource (":/image/connect.png") together with the
// same drawing rendered at build time at the other device sizes it is shown
// at, the resources "<name>_<pixels>.png" beside it. Asked for a size, the
// icon hands out the picture made for the square that fits it, so a toolbar
// icon is as sharp at 125 % or 150 % as at 100 %: never a larger picture
// shrunk. A size with no picture of its own gets the next larger one shrunk,
// or the largest one as it is.
QIcon renderedIcon(const QString &resource);
