#pragma once

#include "hiduartapi.h"

#include <QStringList>
#include <QtGlobal>

class QLibrary;

// The vendor library's entry points, resolved by name in a fixed order. A
// name the library lacks stays null; callers check before calling.
class EntryPoints
{
public:
    void resolve(QLibrary &library);
    void clear();

    template<typename Function>
    Function get(HidUart::Entry entry) const
    {
        return reinterpret_cast<Function>(entries[entry]);
    }

    // Names that are not resolved.
    QStringList missing() const;

private:
    QFunctionPointer entries[HidUart::EntryCount] = {};
};
