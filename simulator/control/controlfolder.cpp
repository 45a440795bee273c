#include "controlfolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace simctl {

namespace {

constexpr const char *Prefix = "sim-";
constexpr const char *Suffix = ".sock";

bool isRunning(pid_t pid)
{
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// The pid in a socket name "sim-<pid>.sock", or 0.
pid_t pidOf(const std::string &name)
{
    const std::size_t prefix = std::strlen(Prefix), suffix = std::strlen(Suffix);
    if (name.size() <= prefix + suffix || name.compare(0, prefix, Prefix) != 0
        || name.compare(name.size() - suffix, suffix, Suffix) != 0)
        return 0;
    const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return pid_t(std::atol(digits.c_str()));
}

std::vector<pid_t> socketPids(const std::string &folder)
{
    std::vector<pid_t> pids;
    if (DIR *dir = opendir(folder.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            if (const pid_t pid = pidOf(entry->d_name))
                pids.push_back(pid);
        }
        closedir(dir);
    }
    return pids;
}

} // namespace

std::string controlFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/meterview";
    return "/tmp/meterview-" + std::to_string(geteuid());
}

bool checkFolder(const std::string &folder, bool create, std::string *error)
{
    if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0) {
        *error = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        *error = folder + " is not a private folder of this user (a folder, not a link, mode 0700)";
        return false;
    }
    return true;
}

std::string socketPath(const std::string &folder, pid_t pid)
{
    return folder + "/" + Prefix + std::to_string(pid) + Suffix;
}

std::vector<pid_t> runningPrograms(const std::string &folder)
{
    std::vector<pid_t> running;
    std::string ignored;
    for (const pid_t pid : socketPids(folder)) {
        // Only a real socket of this user stands for a program; a link or a
        // file that bears the name does not.
        if (isRunning(pid) && isOwnSocket(socketPath(folder, pid), &ignored))
            running.push_back(pid);
    }
    return running;
}

void removeStaleSockets(const std::string &folder)
{
    std::string ignored;
    for (const pid_t pid : socketPids(folder)) {
        const std::string path = socketPath(folder, pid);
        if (!isRunning(pid) && isOwnSocket(path, &ignored))
            unlink(path.c_str());
    }
}

bool isOwnSocket(const std::string &path, std::string *error)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISSOCK(info.st_mode) || info.st_uid != geteuid()) {
        *error = "refusing " + path + ": not a socket of this user";
        return false;
    }
    return true;
}

} // namespace simctl
