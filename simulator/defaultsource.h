#pragma once

#include "bytesource.h"

#include <memory>

// The device behind the bridge that the simulated library presents by default.
std::unique_ptr<ByteSource> makeDefaultSource();
