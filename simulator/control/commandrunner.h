#pragma once

#include "controlprotocol.h"

#include <string>

// Carries out one control command on the simulator and returns the whole
// reply in the protocol's lines. Safe on any thread: the simulator locks,
// and plugging and unplugging reach the program's notifier window as queued
// calls when made off its thread.
std::string runCommand(const simctl::Command &command, long programPid);
