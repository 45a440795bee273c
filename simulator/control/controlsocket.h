#pragma once

#include <string>

// The listener that lets simctl drive the simulator from outside the running
// program: a local socket of this user (see controlfolder.h), served by a
// thread of its own that runs each command through commandrunner.h. Built
// where the platform has local sockets; elsewhere starting always fails.
//
// Starts listening, unless it already does; on failure error says why.
bool startControlSocket(std::string *error);
// Stops listening and waits for the thread; removes the socket.
void stopControlSocket();
