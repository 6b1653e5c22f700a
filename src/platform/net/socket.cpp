/*
 * Wraps POSIX sockets for the protocol's client and server sides and reports failures as NetError
 * kinds (Failed, Refused, Timeout, Closed). connectTo resolves a host, tries each address with a
 * non-blocking connect bounded by a timeout, then returns a blocking socket. sendAll and
 * receiveSome use MSG_DONTWAIT plus poll to respect an absolute deadline, whereas trySend and
 * tryReceive make a single non-blocking attempt for callers that do their own waiting. Listener
 * binds the first usable address, stays non-blocking and hands out accepted sockets; an empty
 * Socket means nothing was accepted.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {
namespace {

int remainingMs(Clock::time_point deadline)
{
    // The result is clamped so it fits poll's int timeout. For example, a deadline 2.5 s ahead
    // gives 2500, and one already passed gives 0, so poll only checks once without blocking.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left > 1000000000 ? 1000000000 : int(left);
}

// Waits for `events`; false when the deadline passed.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    while (true) {
        pollfd p{fd, events, 0};
        // The remaining time is recomputed on each pass, so a retry after EINTR does not extend
        // the deadline.
        const int r = ::poll(&p, 1, remainingMs(deadline));
        // A positive result also covers POLLERR and POLLHUP; callers then retry send or recv,
        // which reports the actual error.
        if (r > 0)
            return true;
        if (r == 0)
            return false;
        if (errno != EINTR)
            throw NetError(NetError::Kind::Failed, std::string("poll: ") + std::strerror(errno));
    }
}

void setNonBlocking(int fd, bool on)
{
    // This is a read-modify-write so that only O_NONBLOCK changes and other status flags are kept.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

} // namespace

Socket &Socket::operator=(Socket &&o) noexcept
{
    if (this != &o) {
        // The socket already held is closed before the other one's descriptor is taken over.
        close();
        m_fd = o.m_fd;
        // After this, the source holds -1, so a close() on it does nothing.
        o.m_fd = -1;
    }
    return *this;
}

Socket Socket::connectTo(const std::string &host, std::uint16_t port, std::chrono::milliseconds timeout,
                         const std::string &localAddress)
{
    addrinfo hints{};
    // AF_UNSPEC returns IPv4 and IPv6 candidates, which are tried in the resolver's order until
    // one connects.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0)
        throw NetError(NetError::Kind::Failed, "cannot resolve " + host + ": " + ::gai_strerror(rc));
    std::string lastError = "no address";
    NetError::Kind lastKind = NetError::Kind::Failed;
    for (addrinfo *a = list; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        Socket s(fd);
        if (!localAddress.empty()) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            // Binding to localAddress is supported only for IPv4 candidates; any other candidate,
            // or an unparsable address, skips to the next one.
            if (a->ai_family != AF_INET || ::inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr) != 1 ||
                ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
                lastError = "cannot bind " + localAddress;
                continue;
            }
        }
        // Connecting non-blocking is what lets the timeout bound the connect attempt.
        setNonBlocking(fd, true);
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno != EINPROGRESS) {
            lastKind = errno == ECONNREFUSED ? NetError::Kind::Refused : NetError::Kind::Failed;
            lastError = std::strerror(errno);
            continue;
        }
        if (r != 0) {
            if (!waitFor(fd, POLLOUT, Clock::now() + timeout)) {
                lastKind = NetError::Kind::Timeout;
                lastError = "timed out";
                continue;
            }
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err != 0) {
                lastKind = err == ECONNREFUSED ? NetError::Kind::Refused : NetError::Kind::Failed;
                lastError = std::strerror(err);
                // lastKind and lastError keep only the last candidate's failure, and that failure
                // is what the final NetError reports.
                continue;
            }
        }
        // The socket goes back to blocking, because sendAll and receiveSome pass MSG_DONTWAIT per
        // call anyway.
        setNonBlocking(fd, false);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        s.setKeepAlive(std::chrono::seconds(60));
        ::freeaddrinfo(list);
        return s;
    }
    ::freeaddrinfo(list);
    throw NetError(lastKind, "cannot connect to " + host + ":" + service + ": " + lastError);
}

void Socket::sendAll(const void *data, std::size_t n, Clock::time_point deadline)
{
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        if (m_fd < 0)
            throw NetError(NetError::Kind::Closed, "the connection is closed");
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE. The deadline
        // bounds the whole buffer, not each partial write.
        const ssize_t w = ::send(m_fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            p += w;
            n -= std::size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(m_fd, POLLOUT, deadline))
                throw NetError(NetError::Kind::Timeout, "Write error: timed out");
            continue;
        }
        throw NetError(NetError::Kind::Closed, std::string("Write error: ") + std::strerror(errno));
    }
}

std::size_t Socket::receiveSome(void *buffer, std::size_t capacity, Clock::time_point deadline)
{
    while (true) {
        if (m_fd < 0)
            throw NetError(NetError::Kind::Closed, "the connection is closed");
        const ssize_t r = ::recv(m_fd, buffer, capacity, MSG_DONTWAIT);
        // A return of 0 means the peer closed in an orderly way, so callers must treat 0 as end of
        // stream rather than retry.
        if (r >= 0)
            return std::size_t(r);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(m_fd, POLLIN, deadline))
                throw NetError(NetError::Kind::Timeout, "Read error: timed out");
            continue;
        }
        throw NetError(NetError::Kind::Closed, std::string("Read error: ") + std::strerror(errno));
    }
}

std::size_t Socket::trySend(const void *data, std::size_t n)
{
    while (true) {
        if (m_fd < 0)
            throw NetError(NetError::Kind::Closed, "the connection is closed");
        const ssize_t w = ::send(m_fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        // A partial count is returned as is, so the caller keeps the unsent tail.
        if (w >= 0)
            return std::size_t(w);
        if (errno == EINTR)
            continue;
        // A full send buffer reads as 0 bytes sent, not as an error.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        throw NetError(NetError::Kind::Closed, std::string("Write error: ") + std::strerror(errno));
    }
}

std::ptrdiff_t Socket::tryReceive(void *buffer, std::size_t capacity)
{
    while (true) {
        if (m_fd < 0)
            throw NetError(NetError::Kind::Closed, "the connection is closed");
        const ssize_t r = ::recv(m_fd, buffer, capacity, MSG_DONTWAIT);
        if (r >= 0)
            return r;
        if (errno == EINTR)
            continue;
        // Here -1 means "nothing to read now", kept apart from 0, which means the peer has closed.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -1;
        throw NetError(NetError::Kind::Closed, std::string("Read error: ") + std::strerror(errno));
    }
}

void Socket::setKeepAlive(std::chrono::seconds idle)
{
    if (m_fd < 0)
        return;
    // Not every socket is TCP (a socketpair in tests): failures are harmless.
    int one = 1;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one) != 0)
        return;
    // The idle time is at least 1 s. With 5 probes 10 s apart, a dead peer is noticed about idle +
    // 50 s later, which is 110 s for 60.
    int secs = int(std::max<std::int64_t>(1, idle.count()));
    int interval = 10, count = 5;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPIDLE, &secs, sizeof secs);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

void Socket::shutdown()
{
    // Ends both directions while the descriptor stays valid, so reads blocked in another thread
    // see end of stream.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void Socket::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Resetting to -1 makes a second close harmless, and later sends or receives throw Closed.
        m_fd = -1;
    }
}

std::string Socket::peerName() const
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr *>(&ss), &len) != 0)
        return "?";
    char host[NI_MAXHOST] = {}, serv[NI_MAXSERV] = {};
    // Asks for numeric host and port, so no DNS lookup happens here.
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&ss), len, host, sizeof host, serv, sizeof serv,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    return std::string(host) + ":" + serv;
}

std::string Socket::peerAddress() const
{
    const std::string name = peerName();
    const std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(0, colon);
}

void Listener::listen(const std::string &address, std::uint16_t port, int backlog)
{
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *list = nullptr;
    const std::string service = std::to_string(port);
    // An empty address becomes nullptr, which together with AI_PASSIVE binds the wildcard address.
    const int rc = ::getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &list);
    if (rc != 0)
        throw std::runtime_error("cannot resolve " + address + ": " + ::gai_strerror(rc));
    std::string error = "no address";
    for (addrinfo *a = list; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
            error = std::strerror(errno);
            ::close(fd);
            continue;
        }
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&ss), &len);
        // Reads the port actually bound, which is how port 0 turns into the free port the system
        // chose.
        m_port = ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port)
                                          : ntohs(reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
        m_fd = fd;
        // The listener is non-blocking so that acceptNow returns at once when no connection is
        // pending.
        setNonBlocking(fd, true);
        ::freeaddrinfo(list);
        return;
    }
    ::freeaddrinfo(list);
    throw std::runtime_error("cannot listen on " + address + ":" + service + ": " + error);
}

Socket Listener::accept(std::chrono::milliseconds timeout)
{
    // An empty Socket covers a closed listener, a timeout and a failed accept alike.
    if (m_fd < 0 || !waitFor(m_fd, POLLIN, Clock::now() + timeout))
        return Socket();
    return acceptNow();
}

Socket Listener::acceptNow()
{
    if (m_fd < 0)
        return Socket();
    // The accepted socket gets only close-on-exec from this call and does not get O_NONBLOCK; any
    // accept error returns an empty Socket.
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return Socket();
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Socket s(fd);
    s.setKeepAlive(std::chrono::seconds(60));
    return s;
}

void Listener::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace net
