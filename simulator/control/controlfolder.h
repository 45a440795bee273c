#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Where the control sockets of one user's running meterview programs live:
// the folder "meterview" in $XDG_RUNTIME_DIR, or /tmp/meterview-<uid> when
// XDG_RUNTIME_DIR is unset. Each program listens on sim-<pid>.sock there.
// The folder must be a real folder (not a link) of this user that nobody
// else may enter; a socket must be a socket of this user, never a link.
namespace simctl {

std::string controlFolder();

// Checks the folder, making it (mode 0700) first when create is set and it
// is missing. On failure, error says why in one line.
bool checkFolder(const std::string &folder, bool create, std::string *error);

std::string socketPath(const std::string &folder, pid_t pid);

// The programs with a socket of this user in the folder (a socket itself,
// not a link to one) that are still running.
std::vector<pid_t> runningPrograms(const std::string &folder);

// Removes the sockets of programs that are no longer running.
void removeStaleSockets(const std::string &folder);

// A socket (not a link to one) owned by this user.
bool isOwnSocket(const std::string &path, std::string *error);

} // namespace simctl
