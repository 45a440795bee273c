#include "filewritewatch.h"

#include <QFileInfo>

FileWriteWatch::FileWriteWatch(const QString &fileName)
    : fileName(fileName)
{
    const QFileInfo before(fileName);
    existed = before.exists();
    modified = before.lastModified();
    size = before.size();
}

bool FileWriteWatch::written() const
{
    const QFileInfo after(fileName);
    if (!after.isFile() || after.size() == 0)
        return false;
    return !existed || after.lastModified() > modified || after.size() != size;
}
