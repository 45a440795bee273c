#include "imagefile.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

bool writeImageFile(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    // QSaveFile::commit() does not notice a buffered write that failed, so
    // the flush is checked before the rename.
    if (!writer.write(image) || !file.flush() || file.error() != QFileDevice::NoError)
        return false; // the temporary file goes, an earlier file stays
    return file.commit();
}
