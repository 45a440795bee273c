#pragma once

#include <QDateTime>
#include <QString>

// Tells whether a file was written while something ran: it notes the file's
// state when made, and written() then asks whether the file now exists, is not
// empty and is new or changed since (a later modification time or another size).
class FileWriteWatch
{
public:
    explicit FileWriteWatch(const QString &fileName);

    bool written() const;

private:
    QString fileName;
    bool existed = false;
    QDateTime modified;
    qint64 size = 0;
};
