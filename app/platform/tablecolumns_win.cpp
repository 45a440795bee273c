#include "tablecolumns.h"

namespace Platform {

// The layout's widths are Windows' own.
int recordColumnWidth(int layoutWidth, int /*textWidth*/)
{
    return layoutWidth;
}

} // namespace Platform
