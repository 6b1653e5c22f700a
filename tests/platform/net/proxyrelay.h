#pragma once
// For tests of a server behind a load balancer: PROXY v2 headers, connections from a chosen
// loopback address, and a balancer in miniature that passes connections on after a header.

#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace proxytest {

using namespace std::chrono_literals;

inline const std::string kSig{"\r\n\r\n\0\r\nQUIT\n", 12};

// A v2 PROXY header for a TCP/IPv4 client.
inline std::string v2Header(const char *source, std::uint16_t port)
{
    unsigned char src[4] = {}, dst[4] = {127, 0, 0, 1};
    ::inet_pton(AF_INET, source, src);
    std::string h = kSig + "\x21\x11" + std::string("\0\x0c", 2);
    h.append(reinterpret_cast<const char *>(src), 4).append(reinterpret_cast<const char *>(dst), 4);
    h += char(port >> 8);
    h += char(port & 0xff);
    h += std::string("\x23\x82", 2); // 9090
    return h;
}

inline std::string v2Local() { return kSig + "\x20" + std::string("\0\0\0", 3); }

// A raw connection to 127.0.0.1:port from a chosen local address (127.0.0.x); a small receive
// buffer makes a reply wait for its reader.
inline net::Socket connectFrom(const std::string &local, std::uint16_t port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    net::Socket s(fd);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, local.c_str(), &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        throw std::runtime_error("bind failed");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
        throw std::runtime_error("connect failed");
    return s;
}

inline bool closedByPeer(net::Socket &s, std::chrono::milliseconds within)
{
    const auto deadline = net::Clock::now() + within;
    char buf[4096];
    try {
        while (s.receiveSome(buf, sizeof buf, deadline) > 0) {
        }
        return true;
    } catch (const net::NetError &e) {
        return e.kind() != net::NetError::Kind::Timeout;
    }
}

// A balancer in miniature: each connection it accepts is passed on to the server from `from`,
// after `header`.
class Relay {
public:
    Relay(std::uint16_t serverPort, std::string from, std::string header)
        : m_serverPort(serverPort), m_from(std::move(from)), m_header(std::move(header))
    {
        m_listener.listen("127.0.0.1", 0);
        m_acceptor = std::thread([this] {
            while (!m_stop) {
                net::Socket c = m_listener.accept(50ms);
                if (c.isOpen())
                    m_pumps.emplace_back([this, c = std::move(c)]() mutable { pump(std::move(c)); });
            }
        });
    }
    ~Relay()
    {
        m_stop = true;
        m_acceptor.join();
        for (std::thread &t : m_pumps)
            t.join();
    }
    std::uint16_t port() const { return m_listener.port(); }

private:
    void pump(net::Socket client)
    {
        try {
            net::Socket up = connectFrom(m_from, m_serverPort);
            if (!m_header.empty())
                up.sendAll(m_header, net::Clock::now() + 2s);
            char buf[65536];
            while (!m_stop) {
                pollfd p[2] = {{client.fd(), POLLIN, 0}, {up.fd(), POLLIN, 0}};
                if (::poll(p, 2, 50) <= 0)
                    continue;
                for (int i = 0; i < 2; ++i) {
                    if (!p[i].revents)
                        continue;
                    net::Socket &in = i == 0 ? client : up;
                    net::Socket &out = i == 0 ? up : client;
                    const std::ptrdiff_t n = in.tryReceive(buf, sizeof buf);
                    if (n == 0)
                        return;
                    if (n > 0)
                        out.sendAll(buf, std::size_t(n), net::Clock::now() + 2s);
                }
            }
        } catch (const std::exception &) {
            // either side gone: both sockets close
        }
    }

    std::uint16_t m_serverPort;
    std::string m_from;
    std::string m_header;
    net::Listener m_listener;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_pumps; // the acceptor's only
};

} // namespace proxytest
