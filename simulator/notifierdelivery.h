#pragma once

#include <cstdint>

// The simulator's stand-in for the operating system's device notification:
// hands a plug or unplug to the bridge plug-in's notifier window, through its
// decision step, as the system's notifier part would. Directly on the
// notifier's thread, queued from any other. Does nothing without a widget
// application or a notifier.
void deliverToNotifier(void *context, std::int32_t arrived, const char *path);
