#pragma once

// A bare TCP round trip on loopback as the reference for a remote call: a
// thread of this process accepts one connection and, for each request of
// `requestBytes`, answers `responseBytes`, with plain blocking sockets and
// Nagle switched off on both ends, as an RPC of those sizes needs at least.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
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
    std::thread server([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        noDelay(fd);
        std::vector<char> request(requestBytes), response(responseBytes, 'r');
        while (readAll(fd, request.data(), request.size()) && writeAll(fd, response.data(), response.size())) {
        }
        ::close(fd);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    double elapsed = -1;
    const bool connected = client >= 0 && ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (connected) {
        noDelay(client);
        std::vector<char> request(requestBytes, 'q'), response(responseBytes);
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
        ::shutdown(listener, SHUT_RDWR); // the server thread must not wait for a client that never comes
    server.join();
    ::close(listener);
    return elapsed;
}

} // namespace kt::bench
