#include "fakemeterplugin.h"

FakeMeterPlugin::FakeMeterPlugin()
    : FakeMeterBase(QStringLiteral(FAKE_NAME))
{
}
