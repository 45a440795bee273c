// Windows: .pdf is associated, in the classes root, with the recorder
// program, which appends each document it is started with to a file in a
// folder of this object's own. The association is removed at the end.
#include "openeddocuments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString ProgId = QStringLiteral("meterview.test.recorder");
const QString RootKey = QStringLiteral("HKEY_CLASSES_ROOT");

} // namespace

OpenedDocuments::OpenedDocuments()
{
    // The build's path has no drive letter: it is on the current folder's.
    const QString recorder = QFileInfo(QStringLiteral(MV_DOCUMENT_RECORDER)).absoluteFilePath();
    const QString command = QStringLiteral("\"%1\" \"%2\" \"%3\"")
                                .arg(QDir::toNativeSeparators(recorder),
                                     QDir::toNativeSeparators(folder.filePath(QStringLiteral("opened.txt"))),
                                     QStringLiteral("%1"));
    QSettings classes(RootKey, QSettings::NativeFormat);
    classes.setValue(QStringLiteral(".pdf/."), ProgId);
    classes.setValue(ProgId + QStringLiteral("/shell/open/command/."), command);
}

OpenedDocuments::~OpenedDocuments()
{
    QSettings classes(RootKey, QSettings::NativeFormat);
    classes.remove(QStringLiteral(".pdf"));
    classes.remove(ProgId);
}

bool OpenedDocuments::isRecording() const
{
    const QSettings classes(RootKey, QSettings::NativeFormat);
    return folder.isValid() && classes.value(QStringLiteral(".pdf/.")).toString() == ProgId;
}

QStringList OpenedDocuments::paths() const
{
    QFile file(folder.filePath(QStringLiteral("opened.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList paths;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        paths << QDir::fromNativeSeparators(line);
    return paths;
}
