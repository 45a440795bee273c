#pragma once

namespace Platform {

// The width of a record table's column, from the layout's width for it
// (sized for Windows' UI font) and the width its title and texts need in
// the table's font.
int recordColumnWidth(int layoutWidth, int textWidth);

} // namespace Platform
