#include "fakeallplugin.h"

FakeAllPlugin::FakeAllPlugin()
    : FakeMeterBase(QStringLiteral("all"))
{
}
