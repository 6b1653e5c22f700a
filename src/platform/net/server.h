#pragma once
// The server side of the protocol. One poller thread accepts connections and watches those
// that wait (for a request, or for the peer to take a reply); a fixed pool of worker threads
// serves a connection while its bytes arrive and hands it back to the poller when it waits.

#include "platform/datasnap/limits.h"
#include "platform/net/proxyheader.h"
#include "platform/net/servermethods.h"
#include "platform/net/socket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// What a test (or an operator) can make the server do instead of serving a request normally.
enum class Fault {
    None,
    Stall,       // never answer this request; the connection stays open until it is closed
    Drop,        // close the connection without answering
    DropMidReply, // send half of the reply, then close
    Garbage       // answer with a result frame that holds no reply
};

// Smaller than a client's defaults: requests of server methods are small (a search text, a
// session record, a cart line), and every connection may hold one.
inline dsnap::Limits requestLimits()
{
    dsnap::Limits l;
    l.maxFrameBytes = 4u * 1024 * 1024;
    l.maxValueBytes = 4u * 1024 * 1024;
    l.maxStringBytes = 1u * 1024 * 1024;
    l.maxPacketBytes = 4u * 1024 * 1024;
    return l;
}

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;          // 0: any free port (see Server::port())
    int threads = 8;                 // worker threads = calls served at the same time
    int maxConnections = 512;        // open at once; more are closed at once
    int maxConnectionsPerAddress = 16; // open at once from one client address (0: no cap)
    int maxPendingConnections = 64;  // no longer used: waiting connections hold no worker
    // Load balancers: a connection from these must start with a PROXY protocol header (v1 or
    // v2), whose source then stands for the peer (Session::peer, the per-address cap, the log).
    // The cap applies once the header is read; the balancer's own address has none. Connections
    // from other addresses never have a header read.
    std::vector<AddressRange> proxyProtocolFrom;
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(30)};    // between requests
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(30)}; // first byte of a request to its reply sent
    std::chrono::milliseconds ioTimeout{std::chrono::seconds(30)};      // without progress inside a request
    int maxOpenCommands = 256;       // per connection
    int maxOpenReaders = 64;         // per connection
    // Per connection: bytes of results the client has not read yet (open readers' tables,
    // rest of large out values); a call whose results would exceed it is refused.
    std::size_t maxUnreadBytes = 64u * 1024 * 1024;
    // Per connection: what one request may hold (a client's frames and the values it sends).
    dsnap::Limits limits = requestLimits();
    // Sizes our replies use; any value a client must accept.
    std::size_t readerBlockBytes = 30720;
    std::size_t inlineValueBytes = 30000; // inline part of a large out value, rest by more_blob
    std::size_t chunkBytes = 32736;       // more_blob chunk
    // Called for every request with its method name ("prepare", "execute", ...) and, for
    // prepare/execute, the command text; returns what to do. Runs on worker threads.
    std::function<Fault(std::string_view method, std::string_view commandText)> faults;
    // Diagnostics (unknown requests, dropped connections, handler failures). Runs on worker threads.
    std::function<void(const std::string &)> log;
};

class Server {
public:
    Server(const MethodRegistry &registry, ServerOptions options = {});
    ~Server(); // stops
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Binds and starts listening; throws std::runtime_error when the address cannot be used.
    void start();
    // Stops accepting, closes every connection, waits for the workers. Idempotent.
    void stop();
    bool running() const;
    std::uint16_t port() const;
    // Connections currently open (served or waiting).
    int connectionCount() const;
    // Serves one already connected socket on the calling thread until it ends, with the same
    // request loop, limits and time-outs as an accepted connection; start() is not needed.
    void serve(Socket socket);

    struct Impl; // defined in server.cpp

private:
    std::unique_ptr<Impl> d;
};

} // namespace net
