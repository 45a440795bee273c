// simctl: drives the simulated vendor library inside a running meterview
// from outside, over the program's control socket (see controlfolder.h and
// controlprotocol.h).
//
// Exit status: 0 done, 1 no program to talk to (or a broken connection),
// 2 a bad command (refused here or by the program).
#include "controlfolder.h"
#include "controlprotocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Done = 0, Unreachable = 1, BadCommand = 2;
constexpr std::size_t MaxReply = 64 * 1024;
// How long simctl waits for the program to take the connection, and then
// for each step of the exchange.
constexpr int ConnectTimeoutMs = 5000;
constexpr int ExchangeTimeoutS = 5;

// Connects within the time-out: a listener whose queue is full makes a
// local socket's connect fail at once with EAGAIN (or leaves it in
// progress), so it is tried again until the time is up.
bool connectWithin(int fd, const sockaddr_un &address, int timeoutMs)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool connected = false;
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            connected = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS) {
            pollfd ready{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            if (poll(&ready, 1, int(std::max<long long>(left, 0))) > 0
                && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
                connected = true;
            } else {
                errno = error != 0 ? error : ETIMEDOUT;
            }
            break;
        }
        if (errno != EAGAIN || left <= 0) {
            if (errno == EAGAIN)
                errno = ETIMEDOUT;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 20)));
    }
    const int saved = errno;
    fcntl(fd, F_SETFL, flags);
    errno = saved;
    return connected;
}

int complain(int status, const std::string &text)
{
    std::fprintf(stderr, "simctl: %s\n", text.c_str());
    return status;
}

void usage(std::FILE *to)
{
    std::fprintf(to, "usage: simctl [--pid PID] COMMAND\n\ncommands:\n");
    std::string list = simctl::commandList();
    for (std::size_t start = 0, end; (end = list.find('\n', start)) != std::string::npos; start = end + 1)
        std::fprintf(to, "  %s\n", list.substr(start, end - start).c_str());
}

// The program to talk to: the one named by --pid, else the only one running.
int choose(const std::string &folder, pid_t wanted, pid_t *pid)
{
    if (wanted > 0) {
        *pid = wanted;
        return Done;
    }
    const std::vector<pid_t> running = simctl::runningPrograms(folder);
    if (running.empty())
        return complain(Unreachable, "no meterview on the simulated library is running");
    if (running.size() > 1) {
        std::string pids;
        for (const pid_t each : running)
            pids += " " + std::to_string(each);
        return complain(BadCommand, std::to_string(running.size()) + " meterview programs are running (pids"
                                        + pids + "): choose one with --pid PID");
    }
    *pid = running.front();
    return Done;
}

int connectTo(const std::string &path, pid_t pid, int *fd)
{
    std::string error;
    if (!simctl::isOwnSocket(path, &error))
        return complain(Unreachable, error);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return complain(Unreachable, path + ": path too long for a socket");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    *fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (*fd < 0 || !connectWithin(*fd, address, ConnectTimeoutMs))
        return complain(Unreachable, "cannot reach meterview " + std::to_string(pid) + ": "
                                         + (errno == ETIMEDOUT ? "it did not take the connection within "
                                                + std::to_string(ConnectTimeoutMs / 1000) + " s"
                                                             : std::string(std::strerror(errno))));
    // The listener must be that very program of this user.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(*fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()
        || peer.pid != pid)
        return complain(Unreachable, "refusing " + path + ": it is not served by meterview "
                                         + std::to_string(pid) + " of this user");
    const timeval timeout{ExchangeTimeoutS, 0};
    setsockopt(*fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(*fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return Done;
}

int exchange(int fd, const std::string &line)
{
    const std::string request = line + "\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        return complain(Unreachable, std::string("cannot send the command: ") + std::strerror(errno));
    std::string reply;
    char buffer[4096];
    ssize_t n;
    while (reply.size() < MaxReply && (n = recv(fd, buffer, sizeof buffer, 0)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return complain(Unreachable, std::string("no answer: ") + std::strerror(errno));
        reply.append(buffer, std::size_t(n));
    }
    std::size_t start = 0, end;
    while ((end = reply.find('\n', start)) != std::string::npos) {
        const simctl::ReplyLine answer = simctl::parseReplyLine(
            std::string_view(reply).substr(start, end - start));
        start = end + 1;
        switch (answer.kind) {
        case simctl::ReplyLine::Out:
            std::printf("%s\n", answer.text.c_str());
            break;
        case simctl::ReplyLine::Ok:
            return Done;
        case simctl::ReplyLine::Error:
            return complain(BadCommand, answer.text);
        case simctl::ReplyLine::Garbled:
            return complain(Unreachable, "garbled answer from meterview");
        }
    }
    return complain(Unreachable, "the answer from meterview ended early");
}

} // namespace

int main(int argc, char *argv[])
{
    int first = 1;
    pid_t wanted = 0;
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return Done;
    }
    if (argc > 1 && std::strcmp(argv[1], "--pid") == 0) {
        char *end = nullptr;
        const long pid = argc > 2 ? std::strtol(argv[2], &end, 10) : 0;
        if (argc <= 2 || *end != '\0' || pid <= 0 || pid > 999999999)
            return complain(BadCommand, "--pid takes the process id of a running meterview; "
                                        "usage: simctl [--pid PID] COMMAND");
        wanted = pid_t(pid);
        first = 3;
    }
    if (first >= argc) {
        usage(stderr);
        return BadCommand;
    }
    const std::vector<std::string_view> args(argv + first, argv + argc);
    // A bad command never reaches the program.
    const simctl::ParsedCommand parsed = simctl::parseArguments(args);
    if (!parsed.command)
        return complain(BadCommand, parsed.error);

    const std::string folder = simctl::controlFolder();
    std::string error;
    if (access(folder.c_str(), F_OK) != 0)
        return complain(Unreachable, "no meterview on the simulated library is running");
    if (!simctl::checkFolder(folder, false, &error))
        return complain(Unreachable, error);
    pid_t pid = 0;
    if (const int status = choose(folder, wanted, &pid); status != Done)
        return status;
    int fd = -1;
    int status = connectTo(simctl::socketPath(folder, pid), pid, &fd);
    if (status == Done)
        status = exchange(fd, simctl::commandLine(args));
    if (fd >= 0)
        close(fd);
    return status;
}
