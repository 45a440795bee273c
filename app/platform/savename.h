#pragma once

class QString;

// The suffix of a dialog filter with one pattern, such as "jpg" for
// "JPEG File(*.jpg)"; empty when it has none.
QString filterSuffix(const QString &filter);

// The path with the suffix added when its file name has none ("chart" and
// "chart." become "chart.jpg"); an empty path, or an empty suffix, leaves it
// as it is.
QString withSuffix(const QString &path, const QString &suffix);
