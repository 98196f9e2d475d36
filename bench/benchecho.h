#pragma once

// A bare TCP round trip on loopback as the reference for a remote call: a
// child process accepts one connection and, for each request of
// `requestBytes`, answers `responseBytes`, with plain blocking sockets and
// Nagle switched off on both ends, as an RPC of those sizes needs at least.
// A process rather than a thread, as the client and the server of a call are
// two processes: switching between threads of one process skips the switch of
// address space that every round trip between the two pays.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <vector>

namespace kt::bench {

namespace echo_detail {

inline bool readAll(int fd, char *p, size_t n)
{
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

inline bool writeAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

inline void noDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace echo_detail

// Mean seconds of one round trip over `calls` round trips; a negative value
// when the sockets could not be set up.
inline double tcpRoundTrip(size_t requestBytes, size_t responseBytes, int calls)
{
    using namespace echo_detail;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    // Everything the child uses is made before it is forked: in a process
    // with threads, the child may only make plain system calls.
    std::vector<char> request(requestBytes, 'q'), response(responseBytes, 'r');
    const pid_t server = ::fork();
    if (server < 0) {
        ::close(listener);
        return -1;
    }
    if (server == 0) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd >= 0) {
            noDelay(fd);
            while (readAll(fd, request.data(), request.size()) && writeAll(fd, response.data(), response.size())) {
            }
            ::close(fd);
        }
        ::_exit(0);
    }
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    double elapsed = -1;
    const bool connected = client >= 0 && ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (connected) {
        noDelay(client);
        bool ok = true;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls && ok; ++i)
            ok = writeAll(client, request.data(), request.size()) && readAll(client, response.data(), response.size());
        if (ok)
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
    }
    if (client >= 0)
        ::close(client);
    if (!connected)
        ::kill(server, SIGKILL); // it must not wait for a client that never comes
    ::waitpid(server, nullptr, 0);
    ::close(listener);
    return elapsed;
}

} // namespace kt::bench
