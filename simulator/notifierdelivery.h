#pragma once

#include <cstdint>

class QString;
class QWidget;

// The simulator's stand-in for the operating system's device notification:
// hands a plug or unplug to the bridge plug-in's notifier window, as the
// system would. Directly on the notifier's thread, queued from any other.
// Does nothing without a widget application or a notifier.
void deliverToNotifier(void *context, std::int32_t arrived, const char *path);

// The platform part: one device-interface arrival or removal with that path,
// handed to one notifier window on its own thread.
void sendDeviceChange(QWidget *notifier, bool arrived, const QString &path);
