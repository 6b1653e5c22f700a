// The server's request loop as a whole: the input is what one client sends on one connection,
// served by the real remote methods over a small seeded database. Replies are read and dropped.

#include "server/core/demodata.h"
#include "server/core/store.h"
#include "server/core/tservermethods1.h"
#include "server/core/yontemkaydi.h"
#include "platform/net/server.h"
#include "platform/net/socket.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct Rig {
    std::unique_ptr<QGuiApplication> app; // the demo draws its pictures and PDFs
    QTemporaryDir dir;
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::TServerMethods1> methods;
    net::MethodRegistry registry;
    std::unique_ptr<net::Server> server;
};

Rig *rig = nullptr;

// Sends `data` and reads until the server closes, without ever blocking on one of the two.
void feed(int fd, const std::uint8_t *data, std::size_t size)
{
    std::size_t sent = 0;
    bool writing = true;
    char sink[65536];
    while (true) {
        if (writing && sent == size) {
            ::shutdown(fd, SHUT_WR);
            writing = false;
        }
        pollfd p{fd, short(POLLIN | (writing ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 10000) <= 0)
            return;
        if (p.revents & POLLIN) {
            const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return;
        } else if (p.revents & (POLLHUP | POLLERR)) {
            return;
        }
        if (writing && (p.revents & POLLOUT)) {
            const ssize_t n = ::send(fd, data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                sent += std::size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                writing = false;
        }
    }
}

} // namespace

// Fontconfig keeps what it loads for the first text a picture or PDF draws; not ours to free.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Leaks are looked for after each input (libFuzzer's own check); the sanitizer's extra check at
// exit is off: on this toolchain its thread walk reads a bogus dynamic-TLS range of the main
// thread once the search's ranking index is in use, and crashes instead of reporting.
extern "C" const char *__asan_default_options() { return "leak_check_at_exit=0"; }

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    rig = new Rig;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    rig->app = std::make_unique<QGuiApplication>(*argc, *argv);
    rig->store = std::make_unique<server::Store>(rig->dir.filePath(QStringLiteral("fuzz.db")));
    rig->store->migrate();
    server::DemoSecenekleri demo;
    demo.parcaSayisi = 60;
    demo.cariSayisi = 4;
    demo.bugun = QDate(2024, 6, 30);
    demo.resimler = false;
    server::demoVerisiYukle(*rig->store, demo);
    rig->methods = std::make_unique<server::TServerMethods1>(*rig->store);
    server::yontemleriKaydet(rig->registry, *rig->methods);
    net::ServerOptions o;
    o.idleTimeout = std::chrono::seconds(2);
    o.requestTimeout = std::chrono::seconds(2);
    o.ioTimeout = std::chrono::seconds(2);
    rig->server = std::make_unique<net::Server>(rig->registry, o);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return 0;
    std::thread client([&] { feed(sv[0], data, size); });
    rig->server->serve(net::Socket(sv[1]));
    client.join();
    ::close(sv[0]);
    return 0;
}
