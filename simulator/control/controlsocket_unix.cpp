#include "controlsocket.h"

#include "commandrunner.h"
#include "controlfolder.h"
#include "controlprotocol.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A client gets this long to send its command line.
constexpr int CommandTimeoutMs = 2000;

std::string systemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

class ControlServer
{
public:
    ~ControlServer() { stop(); }

    bool start(std::string *error);
    void stop();

private:
    void run();
    void serve(int connection);
    // Reads one command line; false with the reply to send when there is none.
    bool readCommand(int connection, std::string *line, std::string *refusal);

    std::mutex mutex; // start and stop
    std::thread thread;
    int listener = -1;
    int wake[2] = {-1, -1}; // written to stop the thread
    std::string path;
    ino_t socketInode = 0;
};

bool ControlServer::start(std::string *error)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (thread.joinable())
        return true;
    const std::string folder = simctl::controlFolder();
    if (!simctl::checkFolder(folder, true, error))
        return false;
    simctl::removeStaleSockets(folder);
    const std::string socketFile = simctl::socketPath(folder, getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketFile.size() >= sizeof address.sun_path) {
        *error = socketFile + ": path too long for a socket";
        return false;
    }
    std::memcpy(address.sun_path, socketFile.c_str(), socketFile.size() + 1);
    // A socket left by an earlier program with this pid; nothing else is removed.
    std::string ignored;
    if (simctl::isOwnSocket(socketFile, &ignored))
        unlink(socketFile.c_str());

    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        *error = systemError("socket");
        return false;
    }
    struct stat info;
    if (bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || chmod(socketFile.c_str(), 0600) != 0 || lstat(socketFile.c_str(), &info) != 0
        || listen(listener, 4) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
        *error = systemError(socketFile);
        close(listener);
        listener = -1;
        return false;
    }
    path = socketFile;
    socketInode = info.st_ino;
    thread = std::thread(&ControlServer::run, this);
    return true;
}

void ControlServer::stop()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!thread.joinable())
        return;
    const char byte = 0;
    while (write(wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    thread.join();
    // Only our own socket: a later program may have taken the name.
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && info.st_ino == socketInode)
        unlink(path.c_str());
    close(listener);
    close(wake[0]);
    close(wake[1]);
    listener = wake[0] = wake[1] = -1;
}

void ControlServer::run()
{
    for (;;) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        serve(connection);
        close(connection);
    }
}

void ControlServer::serve(int connection)
{
    // A control channel: only this user's own processes may use it.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid())
        return;
    std::string line, reply;
    if (readCommand(connection, &line, &reply)) {
        const simctl::ParsedCommand parsed = simctl::parseCommand(line);
        reply = parsed.command ? runCommand(*parsed.command, long(getpid()))
                               : simctl::errorLine(parsed.error);
    }
    const timeval timeout{1, 0};
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += std::size_t(n);
    }
}

bool ControlServer::readCommand(int connection, std::string *line, std::string *refusal)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CommandTimeoutMs);
    char buffer[simctl::MaxCommandLine + 1];
    std::size_t have = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        pollfd fds[2] = {{connection, POLLIN, 0}, {wake[0], POLLIN, 0}};
        const int ready = left > 0 ? poll(fds, 2, int(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            *refusal = simctl::errorLine("no command line within 2 s");
            return false;
        }
        if (fds[1].revents != 0) {
            *refusal = simctl::errorLine("the program is shutting down");
            return false;
        }
        const ssize_t n = recv(connection, buffer + have, sizeof buffer - have, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *refusal = simctl::errorLine("the command line has no end");
            return false;
        }
        const char *end = static_cast<const char *>(std::memchr(buffer + have, '\n', std::size_t(n)));
        have += std::size_t(n);
        if (end) {
            line->assign(buffer, std::size_t(end - buffer));
            return true;
        }
        if (have == sizeof buffer) {
            *refusal = simctl::errorLine("a command is at most " + std::to_string(simctl::MaxCommandLine)
                                         + " bytes long");
            return false;
        }
    }
}

ControlServer &server()
{
    static ControlServer instance;
    return instance;
}

} // namespace

bool startControlSocket(std::string *error)
{
    return server().start(error);
}

void stopControlSocket()
{
    server().stop();
}
