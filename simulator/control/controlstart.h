#pragma once

// Starts the simctl listener (controlsocket.h) and stops it again when the
// application's event loop ends, before Qt goes away. Says on stderr when it
// cannot listen. Returns whether it listens.
bool startControl();
