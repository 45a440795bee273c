/*
 * Fills a pointer table indexed by HidUart::Entry, taking each slot's name from the same position
 * in entryNames; clear() must run before pointers of an unloaded library could be used.
 */
#include "entrypoints.h"

#include <QLibrary>

void EntryPoints::resolve(QLibrary &library)
{
    for (int i = 0; i < HidUart::EntryCount; ++i)
        entries[i] = library.resolve(HidUart::entryNames[i]);
}

void EntryPoints::clear()
{
    for (QFunctionPointer &entry : entries)
        entry = nullptr;
}

QStringList EntryPoints::missing() const
{
    QStringList names;
    for (int i = 0; i < HidUart::EntryCount; ++i) {
        if (!entries[i])
            names << QLatin1String(HidUart::entryNames[i]);
    }
    return names;
}
