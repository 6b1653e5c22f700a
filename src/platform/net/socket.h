#pragma once
// A blocking TCP socket where every wait has a deadline: connecting, sending and receiving
// fail with NetError when their time runs out instead of waiting forever.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace net {

class NetError : public std::runtime_error {
public:
    enum class Kind { Refused, Timeout, Closed, Failed };
    NetError(Kind kind, const std::string &message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

using Clock = std::chrono::steady_clock;

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() { close(); }
    Socket(Socket &&o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    Socket &operator=(Socket &&o) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // Resolves host and connects within `timeout` (per address tried); Nagle is switched off.
    // A numeric IPv4 localAddress is bound first (tests call from 127.0.0.2).
    static Socket connectTo(const std::string &host, std::uint16_t port, std::chrono::milliseconds timeout,
                            const std::string &localAddress = {});

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Sends every byte before the deadline.
    void sendAll(const void *data, std::size_t n, Clock::time_point deadline);
    void sendAll(const std::string &bytes, Clock::time_point deadline) { sendAll(bytes.data(), bytes.size(), deadline); }
    // Receives what is there (at least one byte) before the deadline; 0 when the peer closed.
    std::size_t receiveSome(void *buffer, std::size_t capacity, Clock::time_point deadline);
    // Without waiting: the bytes sent (0 when the send buffer is full); throws NetError when
    // the connection is gone.
    std::size_t trySend(const void *data, std::size_t n);
    // Without waiting: the bytes received, 0 when the peer closed, -1 when nothing is there.
    std::ptrdiff_t tryReceive(void *buffer, std::size_t capacity);
    // TCP keep-alive probes after `idle` without traffic, so that vanished peers are noticed.
    void setKeepAlive(std::chrono::seconds idle);
    // Wakes up a thread blocked in this socket (server stop); the socket stays allocated.
    void shutdown();
    void close();
    std::string peerName() const;
    // The peer's address without its port ("?" when unknown).
    std::string peerAddress() const;

private:
    int m_fd = -1;
};

// A listening socket.
class Listener {
public:
    Listener() = default;
    ~Listener() { close(); }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    // Throws std::runtime_error when the address cannot be bound.
    void listen(const std::string &address, std::uint16_t port, int backlog = 128);
    std::uint16_t port() const { return m_port; }
    // Waits up to `timeout` for a connection; an invalid Socket when none came.
    Socket accept(std::chrono::milliseconds timeout);
    // Takes a waiting connection without waiting; an invalid Socket when none is there.
    Socket acceptNow();
    int fd() const { return m_fd; }
    void close();

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

} // namespace net
