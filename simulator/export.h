#pragma once

// The library is built with hidden symbols; only these are exported.
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))
