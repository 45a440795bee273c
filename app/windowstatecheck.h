#pragma once

class QByteArray;

namespace WindowStateCheck {

// True when a QMainWindow::saveState() blob of state version 0 is well formed:
// every section, marker, count, string and nesting level is of the kind Qt 5
// writes and lies inside the blob. Qt 5's restoreState() indexes its dock
// areas with the position read from the blob and recurses once per nested
// dock sequence without bounds, so a damaged or hostile blob must be refused
// before it reaches Qt.
bool isWellFormed(const QByteArray &state);

} // namespace WindowStateCheck
