#pragma once

class QImage;
class QString;

// Writes the image in the format that the path's suffix names, with the
// writer's default quality. The image goes into a temporary file in the same
// folder that replaces the target only once it is complete, so a failed write
// (a full disk, say) leaves no partial file and an earlier file whole. False
// for a null image, a suffix no image writer knows, or a failed write.
bool writeImageFile(const QImage &image, const QString &path);
