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
#include <vector>
#include <algorithm>
#include <string_view>
#include <unistd.h>

namespace {

// A client gets this long, from its connection on, to send its command line.
constexpr int CommandTimeoutMs = 2000;
// Clients served at once. As many more are taken only to be told that the
// program is busy, once their command line is in: closing a connection with
// its command unread would reset it, and the client would lose the answer.
// Beyond both, connections wait in the listener's queue.
constexpr std::size_t MaxClients = 16;
constexpr std::size_t MaxRefused = 16;
// Connections the system holds for the listener before it accepts them.
constexpr int Backlog = 64;

using Clock = std::chrono::steady_clock;

std::string systemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

// Sends the whole text, for at most about a second.
void sendAll(int connection, const std::string &text)
{
    const timeval timeout{1, 0};
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += std::size_t(n);
    }
}

// One connection: what it has sent so far, until when it may send its
// command line, and whether it is only told that the program is busy.
struct Client
{
    int fd;
    Clock::time_point deadline;
    std::string received;
    bool refused;
};

class ControlServer
{
public:
    ~ControlServer() { stop(); }

    bool start(std::string *error);
    void stop();

private:
    void run();
    void accept();
    // Reads what the client sent; true when it is done with (answered or
    // refused, and closed).
    bool receive(Client &client);
    void finish(Client &client, const std::string &reply);
    // The answer to the first line, and an error line for each line after
    // it: one command a connection; to a refused client, that the program is
    // busy.
    std::string answer(const Client &client);

    std::mutex mutex; // start and stop
    std::thread thread;
    int listener = -1;
    int wake[2] = {-1, -1}; // written to stop the thread
    std::string path;
    ino_t socketInode = 0;
    std::vector<Client> clients; // the thread's own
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

    // Non-blocking: the thread takes every waiting connection, then polls.
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        *error = systemError("socket");
        return false;
    }
    struct stat info;
    if (bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || chmod(socketFile.c_str(), 0600) != 0 || lstat(socketFile.c_str(), &info) != 0
        || listen(listener, Backlog) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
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
        // The listener is polled only while there is room for one more.
        const bool room = clients.size() < MaxClients + MaxRefused;
        std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listener, short(room ? POLLIN : 0), 0}};
        for (const Client &client : clients)
            fds.push_back({client.fd, POLLIN, 0});
        int timeout = -1;
        const Clock::time_point now = Clock::now();
        for (const Client &client : clients) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(client.deadline - now).count();
            timeout = timeout < 0 ? int(std::max<long long>(left, 0)) : std::min(timeout, int(std::max<long long>(left, 0)));
        }
        if (poll(fds.data(), nfds_t(fds.size()), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0)
            break;
        // Clients first: their indices match fds from 2 on.
        std::vector<Client> open;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client &client = clients[i];
            if (fds[i + 2].revents != 0 && receive(client))
                continue;
            if (Clock::now() >= client.deadline) {
                finish(client, simctl::errorLine("no command line within 2 s"));
                continue;
            }
            open.push_back(client);
        }
        clients.swap(open);
        if (fds[1].revents != 0)
            accept();
    }
    for (Client &client : clients)
        finish(client, simctl::errorLine("the program is shutting down"));
    clients.clear();
}

void ControlServer::accept()
{
    while (clients.size() < MaxClients + MaxRefused) {
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
            return;
        // A control channel: only this user's own processes may use it.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
            close(connection);
            continue;
        }
        const auto served = std::count_if(clients.begin(), clients.end(),
                                          [](const Client &each) { return !each.refused; });
        clients.push_back({connection, Clock::now() + std::chrono::milliseconds(CommandTimeoutMs), {},
                           std::size_t(served) >= MaxClients});
    }
}

bool ControlServer::receive(Client &client)
{
    char buffer[simctl::MaxCommandLine + 1];
    for (;;) {
        const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            // The client closed its end: whatever lines it sent are answered.
            if (client.received.find('\n') != std::string::npos)
                finish(client, answer(client));
            else
                finish(client, simctl::errorLine("the command line has no end"));
            return true;
        }
        client.received.append(buffer, std::size_t(n));
        // Enough to refuse a line too long, and a few lines after the first.
        if (client.received.size() > 4 * (simctl::MaxCommandLine + 1))
            break;
    }
    const std::size_t end = client.received.find('\n');
    if (end == std::string::npos) {
        if (client.received.size() <= simctl::MaxCommandLine)
            return false;
        finish(client, simctl::errorLine("a command is at most " + std::to_string(simctl::MaxCommandLine)
                                         + " bytes long"));
        return true;
    }
    if (end > simctl::MaxCommandLine) {
        finish(client, simctl::errorLine("a command is at most " + std::to_string(simctl::MaxCommandLine)
                                         + " bytes long"));
        return true;
    }
    finish(client, answer(client));
    return true;
}

std::string ControlServer::answer(const Client &client)
{
    if (client.refused)
        return simctl::errorLine("the program is busy with other simctl commands; try again");
    const std::string &received = client.received;
    std::size_t end = received.find('\n');
    const simctl::ParsedCommand parsed = simctl::parseCommand(std::string_view(received).substr(0, end));
    std::string reply = parsed.command ? runCommand(*parsed.command, long(getpid()))
                                       : simctl::errorLine(parsed.error);
    // Lines after the first are not run, and each is told so.
    for (std::size_t start = end + 1; start < received.size(); start = end + 1) {
        end = received.find('\n', start);
        if (end == std::string::npos) {
            reply += simctl::errorLine("one command a connection: the rest, without its line end, was not run");
            break;
        }
        reply += simctl::errorLine("one command a connection: '"
                                   + received.substr(start, std::min<std::size_t>(end - start, 40))
                                   + "' was not run");
    }
    return reply;
}

void ControlServer::finish(Client &client, const std::string &reply)
{
    sendAll(client.fd, reply);
    close(client.fd);
    client.fd = -1;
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
