#pragma once

#include "fakemeterbase.h"

// The fake meter as a plug-in offering IDmm and IMyDmm.
class FakeMeterPlugin : public FakeMeterBase
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "meterview.test.FakeMeter")

public:
    FakeMeterPlugin();
};
