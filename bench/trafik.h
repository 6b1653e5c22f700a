#pragma once
// The bytes of one connection between the client and the server, recorded by a proxy and
// replayed by a server that only answers: the floor of a remote call's transport (the same
// bytes in the same round trips over loopback, nothing computed).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace trafik {

// One round trip: what the client sent, then what the server answered before the client sent
// again (empty for the closing requests).
struct Tur {
    std::string istek;
    std::string yanit;
};
using Konusma = std::vector<Tur>;

inline std::size_t toplamBayt(const Konusma &k)
{
    std::size_t n = 0;
    for (const Tur &t : k)
        n += t.istek.size() + t.yanit.size();
    return n;
}

class Soket {
public:
    explicit Soket(int fd = -1) : m_fd(fd) {}
    ~Soket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Soket(Soket &&o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    Soket &operator=(Soket &&o) noexcept
    {
        std::swap(m_fd, o.m_fd);
        return *this;
    }
    int fd() const { return m_fd; }

    static Soket dinle(std::uint16_t &port)
    {
        Soket s(::socket(AF_INET, SOCK_STREAM, 0));
        const int bir = 1;
        ::setsockopt(s.m_fd, SOL_SOCKET, SO_REUSEADDR, &bir, sizeof bir);
        sockaddr_in a = adres(0);
        if (::bind(s.m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(s.m_fd, 16) != 0)
            throw std::runtime_error("listen failed");
        socklen_t n = sizeof a;
        ::getsockname(s.m_fd, reinterpret_cast<sockaddr *>(&a), &n);
        port = ntohs(a.sin_port);
        return s;
    }
    static Soket baglan(std::uint16_t port)
    {
        Soket s(::socket(AF_INET, SOCK_STREAM, 0));
        const sockaddr_in a = adres(port);
        if (::connect(s.m_fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0)
            throw std::runtime_error("connect failed");
        s.gecikmesiz();
        return s;
    }
    // The next connection, or none within the time.
    Soket kabul(int ms) const
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return Soket();
        Soket s(::accept(m_fd, nullptr, nullptr));
        s.gecikmesiz();
        return s;
    }
    void gonder(const std::string &b) const
    {
        std::size_t n = 0;
        while (n < b.size()) {
            const ssize_t k = ::send(m_fd, b.data() + n, b.size() - n, MSG_NOSIGNAL);
            if (k <= 0)
                throw std::runtime_error("send failed");
            n += std::size_t(k);
        }
    }
    // Reads exactly n bytes (into a scratch buffer).
    void oku(std::size_t n) const
    {
        char buf[65536];
        while (n > 0) {
            const ssize_t k = ::recv(m_fd, buf, std::min(n, sizeof buf), 0);
            if (k <= 0)
                throw std::runtime_error("closed early");
            n -= std::size_t(k);
        }
    }

private:
    static sockaddr_in adres(std::uint16_t port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    void gecikmesiz() const
    {
        const int bir = 1;
        if (m_fd >= 0)
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &bir, sizeof bir);
    }
    int m_fd;
};

// A proxy in front of the server for one connection: forwards both ways and records the trips.
class Kaydedici {
public:
    explicit Kaydedici(std::uint16_t hedef) : m_dinleyici(Soket::dinle(m_port))
    {
        m_is = std::thread([this, hedef] { calis(hedef); });
    }
    ~Kaydedici()
    {
        if (m_is.joinable())
            m_is.join();
    }
    std::uint16_t port() const { return m_port; }
    // The recorded connection, once the client has closed it.
    Konusma konusma()
    {
        m_is.join();
        return m_konusma;
    }

private:
    void calis(std::uint16_t hedef)
    {
        Soket istemci = m_dinleyici.kabul(30000);
        if (istemci.fd() < 0)
            return;
        Soket sunucu = Soket::baglan(hedef);
        pollfd p[2] = {{istemci.fd(), POLLIN, 0}, {sunucu.fd(), POLLIN, 0}};
        bool istemcidenSonra = false; // the last bytes came from the client
        char buf[65536];
        while (::poll(p, 2, 30000) > 0) {
            const bool istemciden = p[0].revents != 0;
            const int kaynak = istemciden ? istemci.fd() : sunucu.fd();
            const ssize_t n = ::recv(kaynak, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            const std::string parca(buf, std::size_t(n));
            (istemciden ? sunucu : istemci).gonder(parca);
            if (istemciden) {
                if (!istemcidenSonra || m_konusma.empty())
                    m_konusma.push_back({});
                m_konusma.back().istek += parca;
            } else if (!m_konusma.empty()) {
                m_konusma.back().yanit += parca;
            }
            istemcidenSonra = istemciden;
        }
    }

    std::uint16_t m_port = 0;
    Soket m_dinleyici;
    std::thread m_is;
    Konusma m_konusma;
};

// Answers every connection with the recorded replies, reading each request's bytes first.
class Yanitlayici {
public:
    explicit Yanitlayici(Konusma k) : m_konusma(std::move(k)), m_dinleyici(Soket::dinle(m_port))
    {
        m_is = std::thread([this] { calis(); });
    }
    ~Yanitlayici()
    {
        m_dur = true;
        m_is.join();
    }
    std::uint16_t port() const { return m_port; }

    // The client's side of one connection: each request sent, each reply read whole.
    void dongu() const
    {
        const Soket s = Soket::baglan(m_port);
        for (const Tur &t : m_konusma) {
            s.gonder(t.istek);
            s.oku(t.yanit.size());
        }
    }

private:
    void calis()
    {
        while (!m_dur) {
            const Soket s = m_dinleyici.kabul(100);
            if (s.fd() < 0)
                continue;
            try {
                for (const Tur &t : m_konusma) {
                    s.oku(t.istek.size());
                    s.gonder(t.yanit);
                }
            } catch (const std::exception &) {
            }
        }
    }

    Konusma m_konusma;
    std::uint16_t m_port = 0;
    Soket m_dinleyici;
    std::thread m_is;
    std::atomic<bool> m_dur{false};
};

} // namespace trafik
