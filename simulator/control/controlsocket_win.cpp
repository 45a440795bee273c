#include "controlsocket.h"

// Windows has no simctl: the simulator is driven through its control API only.
bool startControlSocket(std::string *error)
{
    *error = "simctl is not available on Windows";
    return false;
}

void stopControlSocket()
{
}
