#include "pcclock.h"

QDateTime PcClock::now()
{
    return at(QDateTime::currentMSecsSinceEpoch());
}
