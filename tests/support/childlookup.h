#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QString>

// The child of parent with this type and object name. A missing one stops
// the test program at once, naming it, rather than failing later on a null
// pointer.
template<typename T>
T *requireChild(const QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// What the line edit, or else the label, of that name shows.
inline QString shownText(const QObject *parent, const char *name)
{
    if (auto *edit = parent->findChild<QLineEdit *>(QLatin1String(name)))
        return edit->text();
    return requireChild<QLabel>(parent, name)->text();
}
