#include "settingsleftovers.h"

#include "recordingjournal.h"

#include <QDir>
#include <QRegularExpression>

void removeSettingsLeftovers(const QString &folder, const RecordingJournal &journal)
{
    // The name an atomic replacement gives its temporary file: the target's
    // name, a dot and six random letters or digits. Six that read as a word
    // (options.xml.backup, options.xml.Before) may be the user's own copy.
    static const QRegularExpression temporary(QStringLiteral("^options\\.xml\\.[A-Za-z0-9]{6}$"));
    static const QRegularExpression word(QStringLiteral("\\.([A-Za-z][a-z]{5}|[A-Z]{6})$"));
    const QDir dir(folder);
    QStringList leftovers;
    for (const QString &name : dir.entryList({QStringLiteral("options.xml.*")}, QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch() && !word.match(name).hasMatch())
            leftovers << name;
    // Listed before the others are looked at: a program that wrote one of
    // them holds its journal until it has finished with it.
    if (leftovers.isEmpty() || journal.othersRunningIn(folder))
        return;
    for (const QString &name : leftovers)
        QFile::remove(dir.filePath(name));
}
