#include "pcclock.h"

// Qt takes the current time on Windows from GetLocalTime, not through the C
// library's tzset(): it is kept as it is.
QDateTime PcClock::now()
{
    return QDateTime::currentDateTime();
}
