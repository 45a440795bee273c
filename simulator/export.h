#pragma once

#include <QtGlobal>

// The library is built with hidden symbols; only these are exported.
#define SIM_EXPORT extern "C" Q_DECL_EXPORT
