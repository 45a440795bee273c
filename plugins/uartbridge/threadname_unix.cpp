#include "threadname.h"

// Qt names a QThread's system thread after its object name when it starts.
void nameCurrentThread(const QString &)
{
}
