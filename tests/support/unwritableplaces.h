#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

// Places a program can not write, for the tests of what it does then (Linux).

// Root passes every permission check: a test that needs a folder it can not
// write acts as the user "nobody" while one of these lives.
class Unprivileged
{
public:
    Unprivileged() { dropped = geteuid() == 0 && seteuid(65534) == 0; }
    ~Unprivileged()
    {
        if (dropped && seteuid(0) != 0)
            qFatal("cannot regain root");
    }

private:
    bool dropped = false;
};

// A small tmpfs mounted on a fresh folder (root only), unmounted again at the
// end. fill() takes what room is left.
class SmallDisk
{
public:
    explicit SmallDisk(const char *size)
    {
        if (geteuid() != 0) {
            refusal = QStringLiteral("mounting a small tmpfs needs root");
            return;
        }
        const QByteArray options = QByteArray("size=") + size + ",mode=0777";
        if (mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, options.constData()) != 0)
            refusal = QStringLiteral("mounting a tmpfs was refused: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    }
    ~SmallDisk()
    {
        if (refusal.isEmpty() && umount(QFile::encodeName(dir.path()).constData()) != 0)
            umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }

    bool mounted() const { return refusal.isEmpty(); }
    QString whyNot() const { return refusal; }
    QString path() const { return dir.path(); }
    QString filePath(const QString &name) const { return dir.filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    bool fill() const
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        return true;
    }

private:
    QTemporaryDir dir;
    QString refusal;
};

