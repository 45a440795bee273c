#include "tablecolumns.h"

#include <algorithm>

namespace Platform {

// Desktop fonts here are mostly wider than Windows' UI font: a column widens
// to its text where the layout's width would cut it.
int recordColumnWidth(int layoutWidth, int textWidth)
{
    return std::max(layoutWidth, textWidth);
}

} // namespace Platform
