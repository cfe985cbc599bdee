#pragma once
// The loopback HTTP server of the network tests: loopback_http_server.py,
// run by python3 as a child process for the life of this object. Nothing
// it serves leaves 127.0.0.1.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace nettest {

class LoopbackHttpServer {
public:
    LoopbackHttpServer()
    {
        // A test that dies must not leave the server behind: it exits when
        // its stdin closes, and writing to it must not kill the test.
        signal(SIGPIPE, SIG_IGN);
        // Requests to the server must never go through a proxy.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0)
            return;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        const std::string script = std::string(CRUST_SOURCE_DIR) + "/tests/platform/net/loopback_http_server.py";
        char python[] = "python3";
        char* argv[] = {python, const_cast<char*>(script.c_str()), nullptr};
        const int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        commands_ = toChild[1];
        if (spawned != 0) {
            pid_ = -1;
            close(fromChild[0]);
            return;
        }
        port_ = readPort(fromChild[0]);
        close(fromChild[0]);
    }

    ~LoopbackHttpServer()
    {
        if (commands_ >= 0)
            close(commands_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url(const std::string& pathAndQuery) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
    }
    // Lets the /hold?key=KEY requests answer, those waiting and later ones.
    void release(const std::string& key)
    {
        const std::string line = "release " + key + "\n";
        if (commands_ >= 0 && write(commands_, line.data(), line.size()) < 0)
            return;
    }

    // A loopback port that nothing listens on (bound, then closed again).
    static int closedPort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        close(fd);
        return port;
    }

private:
    // The first line the server prints is its port; give up after 15 s.
    static int readPort(int fd)
    {
        std::string line;
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 15000) <= 0)
                return 0;
            char c = 0;
            if (read(fd, &c, 1) != 1)
                return 0;
            if (c == '\n')
                break;
            line += c;
        }
        return std::atoi(line.c_str());
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    int port_ = 0;
};

} // namespace nettest
