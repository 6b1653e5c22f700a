/*
 * Runs a multi-threaded TCP server for a remote-method protocol. One poll thread accepts sockets,
 * watches parked connections and their deadlines, and queues the connections that have events.
 * Worker threads take queued connections, call Connection::serve without the lock, and then park,
 * requeue or drop each one; every slot change happens under Impl's mutex. Each Connection reads
 * frames, parses client messages and dispatches them, keeping its prepared commands, open readers
 * and unsent value tails. An execute gathers its in-values, pulling continued ones from the
 * client, runs the registered handler and writes the reply. Server::serve runs a single connection
 * on the caller's thread, outside the slots.
 */
#include "platform/net/server.h"

#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/fieldcodec.h"
#include "platform/datasnap/framing.h"
#include "platform/datasnap/messages.h"
#include "platform/datasnap/readercodec.h"
#include "platform/datasnap/row.h"
#include "platform/net/socket.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace net {

using namespace dsnap;

namespace {

// An error frame to send instead of a reply.
struct Refusal {
    // The error class put in the reply; refuse defaults it to "TDBXError", and run passes a method
    // error's own name.
    std::string name;
    int code;
    std::string message;
};

// Every refusal ends in Connection::handle, which discards any pending execute, writes an
// ErrorReply and keeps the connection open.
[[noreturn]] void refuse(int code, const std::string &message, const std::string &name = "TDBXError")
{
    throw Refusal{name, code, message};
}

// The connection is to be closed (peer gone, out of step, stop, fault).
struct Hangup {};

// What a connection waits for when its worker hands it back.
enum class Park {
    Read,  // the next bytes of the peer
    Write, // room to send the rest of a reply
    Again, // nothing: it has more to do, but lets other connections have their turn first
    Close
};

int millisecondsUntil(Clock::time_point t)
{
    // Truncates to whole milliseconds and adds one so the poll does not wake just before the
    // deadline. A deadline 2.4 ms ahead gives 3. One 5 s ahead is clamped to 1000, so the waiter
    // wakes at least once a second and rechecks. A past deadline gives 0 or 1.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count() + 1;
    return int(std::clamp<std::int64_t>(ms, 0, 1000));
}

// Memory a result table holds until its reader is read or closed.
std::size_t tableBytes(const Table &t)
{
    // An estimate: a fixed 16 per cell, plus 2 per UTF-16 unit or 1 per byte of a byte string. For
    // example, a row holding a 3-unit u16string and a 5-byte string counts 16+6 + 16+5 = 43.
    std::size_t n = 0;
    for (const auto &row : t.rows)
        for (const Cell &c : row) {
            n += 16;
            if (const auto *w = std::get_if<std::u16string>(&c))
                n += w->size() * 2;
            else if (const auto *b = std::get_if<std::string>(&c))
                n += b->size();
        }
    return n;
}

// Holds the state of one socket. serve is called by one thread at a time: a worker that holds the
// slot as Busy, or the thread in Server::serve. A command handle is an index into `commands`; a
// reader is found by its command handle and its row handle.
class Connection {
public:
    // `proxied`: the connection comes from a balancer and starts with a PROXY header.
    Connection(Server::Impl &server, Socket socket, std::string address, bool proxied = false);
    // Serves what has arrived, without waiting for more; says what to wait for next.
    Park serve();
    // When the connection is closed if it is still waiting.
    Clock::time_point deadline() const;
    // While set, deadline() uses the request and I/O timeouts instead of the idle timeout.
    bool inRequest() const { return requestStarted.has_value(); }
    bool awaitsHeader() const { return awaitingHeader; }
    Socket &socket() { return sock; }
    // The client's address: the header's source once a balancer's header is read.
    const std::string &address() const { return addr; }
    // Whether the connection counts against its address's cap.
    bool counted() const { return isCounted; }
    void setCounted() { isCounted = true; }
    // Under the server's lock, while the connection is busy: it now stands for `source`.
    void becomes(const std::string &source, std::uint16_t port);
    int id() const { return session.id; }

private:
    // The part of a value beyond what was sent inline; offset counts the bytes of it that
    // more_blob has already sent.
    struct ValueRest {
        std::string bytes;
        std::size_t offset = 0;
    };
    // nextRow is the next row to encode. currentRow is the last row of the last block sent, and it
    // is the only row whose continued cells more_blob serves.
    struct ReaderState {
        TablePtr table;
        std::size_t bytes = 0; // tableBytes(*table)
        std::size_t nextRow = 0;
        std::int64_t currentRow = -1;
        std::map<int, ValueRest> pending; // continued cells of the current row
    };
    // outRests are keyed by parameter ordinal; readers are keyed by row handle, which counts from
    // 1 within one execute reply.
    struct Command {
        const MethodInfo *method = nullptr;
        std::map<int, ValueRest> outRests;
        std::map<std::int32_t, ReaderState> readers;
    };
    // An execute whose in-values are still being pulled from the client.
    struct PendingExecute {
        // Held on the heap so that its row keeps its address when PendingExecute is moved into and
        // out of `pending`.
        std::unique_ptr<ExecuteRequest> request; // owns the row `row` walks
        const MethodInfo *method = nullptr;
        std::optional<std::int32_t> handle;      // prepared command
        std::vector<Value> values;
        std::optional<RowReader> row;
        // Already past the field being pulled, so collectInputs resumes at the field after it.
        std::size_t index = 0;   // next field of the row
        std::size_t current = 0; // the value being pulled
        RawField field;
        // The value pulled so far: the partial field's own bytes, then every data block appended
        // by pulled().
        std::string whole;
        // Counts pulls within this execute, giving blob handles 1, 2, 3 and so on.
        std::int32_t blob = 0;
    };

    Park readProxyHeader();
    bool nextFrame(Frame &f);
    void handle(const Frame &f);
    void protocolFailure(const ProtocolError &e);
    void settle();
    void write(const std::string &bytes);
    bool flush();
    void error(const Refusal &r);
    void dispatch(ClientMessage &msg);
    bool applyFault(const std::string &method, const std::string &text);
    Command &command(std::int32_t handle);
    int openReaders() const;
    std::size_t unreadBytes() const;

    void prepare(const PrepareRequest &r);
    void execute(ExecuteRequest &r);
    void collectInputs();
    void askMore();
    void pulled(const ClientMessage &msg);
    void run(PendingExecute &call);
    void next(const NextRequest &r);
    void moreBlob(const MoreBlobRequest &r);
    DataBlock nextBlock(ReaderState &rs);
    static MoreBlobReply chunkOf(ValueRest &rest, std::size_t chunk, bool &done);

    Server::Impl &s;
    Socket sock;
    std::string addr;
    // Kept for log lines, because `addr` becomes the client's address once the header is read.
    std::string balancer; // the balancer's address, for a proxied connection
    bool awaitingHeader = false;
    bool isCounted = false;
    // Accumulates reads until parseProxyHeader finds a whole header.
    std::string headerBytes;
    FrameReader reader;
    Session session;
    bool connected = false;
    // Set by a DropMidReply fault: the next write sends half its bytes and hangs up.
    bool dropMidReply = false;
    // Set by a Stall fault: serve then only reads and discards until the peer closes or a deadline
    // passes.
    bool stalled = false;
    // Set by a disconnect or a protocol failure; serve closes after the pending reply bytes are
    // flushed.
    bool done = false;
    // An empty optional is a closed command whose handle prepare may reuse; the vector never
    // shrinks.
    std::vector<std::optional<Command>> commands;
    std::optional<PendingExecute> pending;
    // Written by write(); serve flushes it before reading any further frame, so a client that does
    // not read stops being served.
    std::string out; // reply bytes not yet sent, from outPos
    std::size_t outPos = 0;
    // Set from the first byte of a request until settle() finds nothing in flight.
    std::optional<Clock::time_point> requestStarted;
    Clock::time_point lastProgress;
    // A reusable 64 KiB receive buffer.
    std::string buffer;
};

} // namespace

// State shared by the poll thread, the workers and the public Server methods. `m` guards slots,
// ready, perAddress, lastLogged and acceptPausedUntil.
struct Server::Impl {
    Impl(const MethodRegistry &r, ServerOptions opt) : registry(r), o(std::move(opt)) {}

    struct Slot {
        // Parked: watched by the poller. Ready: queued in `ready`. Busy: owned by a worker, which
        // alone may drop it.
        enum class State { Parked, Ready, Busy };
        std::unique_ptr<Connection> conn;
        State state = State::Parked;
        // Tells the poller whether to watch for POLLIN or POLLOUT.
        Park waitsFor = Park::Read;
    };
    using Slots = std::map<int, Slot>;

    const MethodRegistry &registry;
    ServerOptions o;
    Listener listener;
    std::thread pollThread;
    std::vector<std::thread> workers;
    mutable std::mutex m;
    std::condition_variable cv;
    Slots slots;                            // every open connection
    std::deque<int> ready;                  // connections waiting for a worker
    std::map<std::string, int> perAddress;  // open connections by client address
    std::map<std::string, Clock::time_point> lastLogged;
    // A non-blocking pipe created by start(); a byte written to [1] ends the poller's wait so it
    // rebuilds its fd list.
    int wake[2] = {-1, -1};                 // wakes the poller when a connection is handed back
    // While in the future, the listener is left out of the poll after a descriptor shortage.
    Clock::time_point acceptPausedUntil;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    // Supplies both the session id and the key of the slot in `slots`.
    std::atomic<int> nextId{1};

    void log(const std::string &s) const
    {
        if (o.log)
            o.log(s);
    }
    bool firstThisMinute(const std::string &key);
    // firstThisMinute and log, taking the lock.
    void logOnceAMinute(const std::string &key, const std::string &text);
    bool overCap(const std::string &address);
    bool admitProxied(Connection &conn, const ProxyHeader &header);
    void wakePoller();
    void pollLoop();
    void workerLoop();
    void acceptWaiting();
    void dropClosed(const std::string &address);
    Slots::iterator drop(Slots::iterator it);
};

namespace {

Connection::Connection(Server::Impl &server, Socket socket, std::string address, bool proxied)
    : s(server), sock(std::move(socket)), addr(std::move(address)), reader(FrameReader::Role::Server, server.o.limits),
      lastProgress(Clock::now())
{
    // Taken from the shared atomic counter, so ids stay unique across workers and Server::serve.
    session.id = s.nextId++;
    session.peer = sock.peerName();
    if (proxied) {
        balancer = addr;
        awaitingHeader = true;
        // Because requestStarted is set here, a balancer that sends no header is cut by the
        // request or I/O timeout, not the longer idle one.
        requestStarted = lastProgress; // the header has a request's time
    }
}

void Connection::becomes(const std::string &source, std::uint16_t port)
{
    // Only the address and the peer name change; adjusting perAddress is left to the caller.
    addr = source;
    session.peer = source + ":" + std::to_string(port);
}

// The balancer's header, before anything else of the connection is read. What follows it in
// the same read is the client's and goes to the frame reader.
Park Connection::readProxyHeader()
{
    const std::string who = "connection " + std::to_string(session.id) + " from " + balancer;
    // Reads until the socket would block, the peer closes or the header parses; each read is
    // appended and the whole buffer is parsed again.
    while (true) {
        char chunk[4096];
        std::ptrdiff_t n = 0;
        try {
            n = sock.tryReceive(chunk, sizeof chunk);
        } catch (const NetError &) {
            return Park::Close;
        }
        // A negative count means no data for now; the poller waits for more bytes.
        if (n < 0)
            return Park::Read;
        if (n == 0) {
            // A bare connect and close is a balancer's health check; a cut header is logged.
            if (!headerBytes.empty())
                s.logOnceAMinute("proxy " + balancer, who + " closed before its PROXY header was complete"
                                                          " (logged once a minute per address)");
            return Park::Close;
        }
        lastProgress = Clock::now();
        headerBytes.append(chunk, std::size_t(n));
        ProxyHeader header;
        std::size_t used = 0;
        std::string error;
        // On success, `used` is the length of the header within headerBytes.
        const ProxyParse r = parseProxyHeader(headerBytes, header, used, error);
        if (r == ProxyParse::Incomplete)
            continue;
        if (r == ProxyParse::Invalid) {
            s.logOnceAMinute("proxy " + balancer, who + " closed: " + error + " (logged once a minute per address)");
            return Park::Close;
        }
        // A local header leaves the balancer's address in place and leaves the connection
        // uncounted.
        if (!header.local && !s.admitProxied(*this, header))
            return Park::Close;
        awaitingHeader = false;
        requestStarted.reset();
        // The client's bytes that came in the same read as the header start a request at once.
        if (used < headerBytes.size()) {
            requestStarted = lastProgress;
            reader.feed(headerBytes.data() + used, headerBytes.size() - used);
        }
        // Swapping with an empty string frees the buffer's capacity, not just its contents.
        std::string().swap(headerBytes);
        // Again makes serve go straight on to reading frames.
        return Park::Again;
    }
}

Clock::time_point Connection::deadline() const
{
    // Returns the earlier of the two limits. With a 30 s request timeout and a 10 s I/O timeout, a
    // request started at t0 with last progress at t0+25 must end by min(t0+30, t0+35) = t0+30.
    if (requestStarted)
        return std::min(*requestStarted + s.o.requestTimeout, lastProgress + s.o.ioTimeout);
    return lastProgress + s.o.idleTimeout;
}

// A request runs from its first byte until its reply is sent; otherwise the connection is idle.
void Connection::settle()
{
    // A connection is busy when it is stalled, in the middle of an execute, has reply bytes left,
    // or holds partial frame bytes.
    const bool busy = stalled || pending || outPos < out.size() || reader.buffered() > 0;
    if (!busy)
        requestStarted.reset();
    else if (!requestStarted)
        requestStarted = Clock::now();
}

// Handles as much as is available without blocking, then tells the caller what to wait for. Hangup
// thrown anywhere below ends up as Close.
Park Connection::serve()
{
    if (awaitingHeader) {
        if (s.stopping)
            return Park::Close;
        const Park p = readProxyHeader();
        if (p != Park::Again)
            return p;
    }
    try {
        for (int frames = 0;; ++frames) {
            // Unsent reply bytes come first; until they are gone, no new frame is read.
            if (!flush()) {
                settle();
                return Park::Write;
            }
            // Deadlines are the poller's: time spent waiting for a worker is not the client's.
            if (done || s.stopping)
                return Park::Close;
            if (stalled) {
                // Read and forget whatever comes, answer nothing.
                buffer.resize(65536);
                std::ptrdiff_t n = 0;
                try {
                    n = sock.tryReceive(buffer.data(), buffer.size());
                } catch (const NetError &) {
                    return Park::Close;
                }
                if (n == 0)
                    return Park::Close;
                if (n < 0)
                    return Park::Read;
                continue;
            }
            // Caps one turn at 32 frames, so a client that pipelines requests yields to the
            // others.
            if (frames >= 32) {
                settle();
                return Park::Again;
            }
            Frame f;
            bool got = false;
            try {
                // A ProtocolError here sets done and queues an error; the next pass flushes it and
                // closes.
                got = nextFrame(f);
            } catch (const ProtocolError &e) {
                protocolFailure(e);
                continue;
            }
            if (!got) {
                settle();
                return Park::Read;
            }
            handle(f);
            settle();
        }
    } catch (const Hangup &) {
        return Park::Close;
    }
}

bool Connection::nextFrame(Frame &f)
{
    while (true) {
        const auto e = reader.next(f);
        if (e == FrameReader::Event::Frame)
            return true;
        if (e == FrameReader::Event::Probe) {
            // A probe is answered at once, and the loop goes on to the next frame.
            write(std::string(kProbeReply));
            continue;
        }
        buffer.resize(65536);
        std::ptrdiff_t n = 0;
        try {
            n = sock.tryReceive(buffer.data(), buffer.size());
        } catch (const NetError &) {
            throw Hangup{};
        }
        if (n < 0)
            return false;
        if (n == 0)
            throw Hangup{};
        lastProgress = Clock::now();
        // The first byte after idle starts the request clock.
        if (!requestStarted)
            requestStarted = lastProgress;
        reader.feed(buffer.data(), std::size_t(n));
    }
}

// The read position is lost: answer once, then hang up.
void Connection::protocolFailure(const ProtocolError &e)
{
    // Logged but not throttled, since the connection closes.
    s.log("connection " + std::to_string(session.id) + ": " + e.what());
    // During a pull, no error frame is sent; the connection simply closes.
    if (pending)
        throw Hangup{};
    done = true;
    error(Refusal{"TDBXError", 2, e.what()});
}

void Connection::handle(const Frame &f)
{
    ClientMessage msg;
    try {
        msg = parseClientMessage(f, s.o.limits);
    } catch (const ProtocolError &e) {
        protocolFailure(e);
        return;
    }
    try {
        if (pending)
            pulled(msg);
        else
            dispatch(msg);
    } catch (const Refusal &r) {
        pending.reset();
        error(r);
    } catch (const ProtocolError &e) {
        pending.reset();
        error(Refusal{"TDBXError", 2, e.what()});
    }
}

// Sends what it can without waiting; true when nothing is left.
bool Connection::flush()
{
    // trySend returns 0 when the socket buffer is full; the function then returns false, keeping
    // outPos, and serve parks for Write.
    while (outPos < out.size()) {
        std::size_t n = 0;
        try {
            n = sock.trySend(out.data() + outPos, out.size() - outPos);
        } catch (const NetError &) {
            throw Hangup{};
        }
        if (n == 0)
            return false;
        outPos += n;
        lastProgress = Clock::now();
    }
    // Cleared only once everything has been sent, so `out` does not grow across replies.
    out.clear();
    outPos = 0;
    return true;
}

void Connection::write(const std::string &bytes)
{
    // Sends everything queued plus the first half of this reply, blocking for up to the I/O
    // timeout, and ignores send errors; the connection then hangs up.
    if (dropMidReply) {
        out.append(bytes, 0, bytes.size() / 2);
        try {
            sock.sendAll(out.data() + outPos, out.size() - outPos, Clock::now() + s.o.ioTimeout);
        } catch (const NetError &) {
        }
        throw Hangup{};
    }
    out += bytes;
    // Best effort: whatever does not fit now is sent by serve's next flush.
    flush();
}

void Connection::error(const Refusal &r)
{
    ErrorReply e;
    e.name = r.name;
    e.code = r.code;
    // Every message goes out with the prefix "Remote error: ".
    e.message = "Remote error: " + r.message;
    write(encode(e));
}

bool Connection::applyFault(const std::string &method, const std::string &text)
{
    if (!s.o.faults)
        return false;
    switch (s.o.faults(method, text)) {
    case Fault::None: return false;
    case Fault::Drop: throw Hangup{};
    case Fault::DropMidReply: dropMidReply = true; return false;
    case Fault::Garbage: write(R"({"result":"no reply"})"); return true;
    case Fault::Stall:
        // Keep the connection and answer nothing more, until the peer or a deadline ends it.
        stalled = true;
        return true;
    }
    return false;
}

Connection::Command &Connection::command(std::int32_t handle)
{
    // Refuses negative, out-of-range and closed handles alike.
    if (handle < 0 || std::size_t(handle) >= commands.size() || !commands[std::size_t(handle)])
        refuse(29, "Invalid command handle:  " + std::to_string(handle));
    return *commands[std::size_t(handle)];
}

int Connection::openReaders() const
{
    int n = 0;
    for (const auto &c : commands)
        if (c)
            n += int(c->readers.size());
    return n;
}


// Sums the unsent tails of every command's out-values and the whole estimated size of each open
// reader's table, including rows already sent.
std::size_t Connection::unreadBytes() const
{
    std::size_t n = 0;
    for (const auto &c : commands) {
        if (!c)
            continue;
        for (const auto &[ordinal, rest] : c->outRests)
            n += rest.bytes.size() - rest.offset;
        for (const auto &[handle, rs] : c->readers)
            n += rs.bytes;
    }
    return n;
}

void Connection::dispatch(ClientMessage &msg)
{
    if (auto *c = std::get_if<ConnectRequest>(&msg)) {
        if (applyFault("connect", {}))
            return;
        session.properties = c->properties;
        connected = true;
        write(encode(ConnectReply{}));
        return;
    }
    if (std::holds_alternative<DisconnectRequest>(msg)) {
        done = true;
        return;
    }
    if (std::holds_alternative<MetadataFrame>(msg))
        return;
    if (std::holds_alternative<DataBlock>(msg) || std::holds_alternative<ErrorReply>(msg)) {
        s.log("connection " + std::to_string(session.id) + ": a data or error frame outside a pull");
        throw Hangup{};
    }
    if (auto *u = std::get_if<UnknownRequest>(&msg)) {
        // The platform's server stays silent; so do we, but say so in the log.
        s.log("connection " + std::to_string(session.id) + ": unknown request \"" + u->method + "\" ignored");
        return;
    }
    if (!connected)
        refuse(30, "The connection must be opened with a connect request first");
    if (auto *p = std::get_if<PrepareRequest>(&msg)) {
        if (!applyFault("prepare", p->text))
            prepare(*p);
    } else if (auto *e = std::get_if<ExecuteRequest>(&msg)) {
        // The fault callback sees the unprepared text, or the prepared command's method name when
        // the handle is valid, and otherwise an empty string.
        std::string text = e->unprepared ? e->unprepared->text : std::string();
        if (!e->unprepared && e->commandHandle >= 0 && std::size_t(e->commandHandle) < commands.size()
            && commands[std::size_t(e->commandHandle)])
            text = commands[std::size_t(e->commandHandle)]->method->name;
        if (!applyFault("execute", text))
            execute(*e);
    } else if (auto *n = std::get_if<NextRequest>(&msg)) {
        if (!applyFault("next", {}))
            next(*n);
    } else if (auto *mb = std::get_if<MoreBlobRequest>(&msg)) {
        if (!applyFault("more_blob", {}))
            moreBlob(*mb);
    } else if (auto *rc = std::get_if<ReaderCloseRequest>(&msg)) {
        // Unknown command or reader handles are ignored without a reply.
        if (rc->commandHandle >= 0 && std::size_t(rc->commandHandle) < commands.size() && commands[std::size_t(rc->commandHandle)])
            commands[std::size_t(rc->commandHandle)]->readers.erase(rc->rowHandle);
    } else if (auto *cc = std::get_if<CommandCloseRequest>(&msg)) {
        // Resetting the slot drops its readers and tails, and lets prepare reuse the handle.
        if (cc->commandHandle >= 0 && std::size_t(cc->commandHandle) < commands.size())
            commands[std::size_t(cc->commandHandle)].reset();
    } else if (std::holds_alternative<NextResultRequest>(msg)) {
        write(encode(NextResultReply{}));
    } else if (std::holds_alternative<VendorPropertyRequest>(msg)) {
        write(encode(VendorPropertyReply{}));
    } else if (std::holds_alternative<TxBeginRequest>(msg) || std::holds_alternative<TxEndRequest>(msg)) {
        refuse(30, "This server has no transactions for its connections");
    }
}

void Connection::prepare(const PrepareRequest &r)
{
    if (r.commandType != kServerMethodType)
        refuse(30, "Only server methods can be prepared (command type " + r.commandType + ")");
    if (r.text.find('(') != std::string::npos)
        refuse(30, "Literal arguments in the command text are not supported");
    const MethodInfo *m = s.registry.find(r.text);
    if (!m)
        refuse(105, r.text + " method not found in the server method list");
    std::int32_t handle = r.commandHandle;
    if (handle >= 0) {
        command(handle) = Command{m, {}, {}};
    } else {
        std::size_t slot = 0;
        while (slot < commands.size() && commands[slot])
            ++slot;
        if (slot >= std::size_t(s.o.maxOpenCommands))
            refuse(30, "Too many open commands on this connection");
        if (slot == commands.size())
            commands.emplace_back();
        commands[slot] = Command{m, {}, {}};
        handle = std::int32_t(slot);
    }
    PrepareReply reply;
    reply.commandHandle = handle;
    // The parameters go out in declaration order, the same order in which execute reads the
    // parameter row.
    for (const ParamDecl &p : m->params) {
        ParamDesc d;
        d.dataType = p.dataType;
        d.subType = p.subType;
        d.direction = p.direction;
        d.name = p.name;
        reply.parameters.push_back(std::move(d));
    }
    write(encode(reply));
}

DataBlock Connection::nextBlock(ReaderState &rs)
{
    std::string out;
    std::vector<PendingCell> cells;
    if (rs.nextRow >= rs.table->rows.size())
        return DataBlock::block({}, false);
    const std::size_t first = rs.nextRow;
    rs.nextRow = encodeRowBlock(*rs.table, first, s.o.readerBlockBytes, out, cells);
    rs.currentRow = std::int64_t(rs.nextRow) - 1;
    // The continued cells of the previous row are dropped, so more_blob can no longer reach them.
    rs.pending.clear();
    for (PendingCell &c : cells)
        rs.pending[c.column] = ValueRest{std::move(c.rest), 0};
    return DataBlock::block(std::move(out), rs.nextRow < rs.table->rows.size());
}


void Connection::execute(ExecuteRequest &r)
{
    PendingExecute p;
    if (r.unprepared) {
        p.method = s.registry.find(r.unprepared->text);
        if (!p.method)
            refuse(105, r.unprepared->text + " method not found in the server method list");
        for (const ParamDecl &d : p.method->params)
            if (d.direction != dbx::In)
                refuse(30, "Commands with output values must be prepared");
    } else {
        Command &c = command(r.commandHandle);
        p.method = c.method;
        p.handle = r.commandHandle;
        c.outRests.clear();
        c.readers.clear();
    }
    if (!r.tables.empty())
        refuse(30, "Input tables are not supported by this server");
    p.request = std::make_unique<ExecuteRequest>(std::move(r));
    p.values.resize(p.method->params.size());
    if (!p.method->params.empty()) {
        if (!p.request->row)
            refuse(11, "Parameter row missing for " + p.method->name);
        p.row.emplace(*p.request->row);
    }
    pending = std::move(p);
    collectInputs();
}

// In-values in ordinal order. A continued one is pulled with more_blob; the connection goes on
// waiting for the client's data frames like for any request, and the method runs once all are in.
void Connection::collectInputs()
{
    PendingExecute &p = *pending;
    const MethodInfo *m = p.method;
    while (p.row && p.index < m->params.size()) {
        const std::size_t i = p.index++;
        const ParamDecl &d = m->params[i];
        RawField f;
        try {
            f = p.row->next();
        } catch (const ProtocolError &) {
            refuse(11, "Parameter " + d.name + " of " + m->name + " is missing from the request");
        }
        // Out, Return and null fields keep a default Value in `values`.
        if (d.direction == dbx::Out || d.direction == dbx::Return || f.isNull())
            continue;
        const WireForm form = wireForm(d.dataType, d.subType);
        // Only a chunked form marked partial is pulled; the prefix already received seeds `whole`.
        if (isChunked(form) && f.isPartial()) {
            p.current = i;
            p.field = f;
            p.whole.assign(f.view());
            p.blob = 0;
            askMore();
            return;
        }
        try {
            p.values[i] = decodeValue(d.dataType, d.subType, f, CodecOptions{CodePage::Windows1254, s.o.limits});
        } catch (const ProtocolError &e) {
            refuse(30, "Parameter " + d.name + " of " + m->name + ": " + e.what());
        }
    }
    // A row with more fields than the method has parameters is refused instead of being ignored.
    if (p.row && !p.row->atEnd())
        refuse(30, "The parameter row of " + m->name + " has more fields than the method has parameters");
    // Moved out before run, so that a refusal thrown from run finds no pending execute to discard.
    PendingExecute ready = std::move(p);
    pending.reset();
    run(ready);
}

void Connection::askMore()
{
    MoreBlobPull pull;
    pull.blobHandle = ++pending->blob;
    pull.ordinal = int(pending->current);
    write(encode(pull));
}

void Connection::pulled(const ClientMessage &msg)
{
    PendingExecute &p = *pending;
    const ParamDecl &d = p.method->params[p.current];
    if (const auto *e = std::get_if<ErrorReply>(&msg))
        refuse(e->code, "the client could not send parameter " + d.name + ": " + e->message);
    const auto *block = std::get_if<DataBlock>(&msg);
    if (!block)
        throw Hangup{};
    // Checked before appending, so `whole` never exceeds maxValueBytes.
    if (p.whole.size() + block->bytes.size() > s.o.limits.maxValueBytes)
        refuse(30, "parameter " + d.name + " is larger than " + std::to_string(s.o.limits.maxValueBytes) + " bytes");
    p.whole += block->bytes;
    if (block->more()) {
        askMore();
        return;
    }
    // A non-zero legacyLength must equal the total pulled length.
    if (p.field.legacyLength && p.whole.size() != p.field.legacyLength)
        refuse(30, "parameter " + d.name + " has the wrong length");
    try {
        p.values[p.current] = decodeChunked(d.dataType, d.subType, p.whole, CodecOptions{CodePage::Windows1254, s.o.limits});
    } catch (const ProtocolError &e) {
        refuse(30, "Parameter " + d.name + " of " + p.method->name + ": " + e.what());
    }
    p.whole.clear();
    collectInputs();
}

void Connection::run(PendingExecute &call)
{
    const MethodInfo *m = call.method;
    // Only a prepared call keeps state in a Command afterwards.
    Command *cmd = call.handle ? &command(*call.handle) : nullptr;
    const ExecuteRequest &r = *call.request;
    std::vector<Value> values = std::move(call.values);
    // This check uses what is held before the handler runs; the one after the handler also counts
    // this result.
    if (cmd && unreadBytes() >= s.o.maxUnreadBytes)
        refuse(30, "This connection holds " + std::to_string(unreadBytes() / 1024) + " KB of unread results (limit "
                       + std::to_string(s.o.maxUnreadBytes / 1024) + " KB); read or close its readers first");
    CallContext ctx(m->params, std::move(values), session);
    try {
        // A MethodError keeps its own code and name. Refusal and Hangup pass through unchanged.
        // Any other exception is logged and sent as code 5, named "Exception".
        if (!m->handler)
            refuse(112, m->name + " has no implementation");
        m->handler(ctx);
    } catch (const MethodError &e) {
        refuse(e.code(), e.what(), e.name());
    } catch (const Refusal &) {
        throw;
    } catch (const Hangup &) {
        throw;
    } catch (const std::exception &e) {
        s.log(m->name + " failed: " + e.what());
        refuse(5, e.what(), "Exception");
    }

    std::vector<Value> results = ctx.takeValues();
    ExecuteReply reply;
    std::vector<DataBlock> blocks;
    std::string row;
    bool anyOut = false;
    std::int32_t rowHandle = 0;
    std::map<int, ValueRest> rests;
    std::map<std::int32_t, ReaderState> readers;
    // Builds the reply row with one field per parameter: In parameters are written as nulls, and
    // the rest are written with up to inlineValueBytes inline, the tail kept in `rests`.
    for (std::size_t i = 0; i < m->params.size(); ++i) {
        const ParamDecl &p = m->params[i];
        if (p.direction == dbx::In) {
            RowWriter(row).null();
            continue;
        }
        anyOut = true;
        try {
            std::string rest = writeField(row, p.dataType, p.subType, results[i], s.o.inlineValueBytes);
            if (!rest.empty())
                rests[int(i)] = ValueRest{std::move(rest), 0};
        } catch (const ProtocolError &e) {
            refuse(30, "Result " + p.name + " of " + m->name + ": " + e.what());
        }
        if (p.dataType != dbx::Table)
            continue;
        const auto *t = std::get_if<TablePtr>(&results[i]);
        if (!t || !*t)
            continue;
        // Counts the readers already open plus those made earlier in this reply.
        if (openReaders() + int(readers.size()) >= s.o.maxOpenReaders)
            refuse(30, "Too many open readers on this connection");
        TablePart part;
        // Without a prepared command, the reader's command handle is -1.
        part.fields = TableFields{cmd ? r.commandHandle : -1, false, ++rowHandle, 0, true};
        for (const Column &c : (*t)->columns)
            part.columns.push_back(toReaderColumn(c));
        ReaderState rs;
        rs.table = *t;
        rs.bytes = tableBytes(**t);
        try {
            // The first block of each table goes in the execute reply; later blocks come from
            // next().
            blocks.push_back((*t)->rows.empty() ? DataBlock::emptyReader() : nextBlock(rs));
        } catch (const ProtocolError &e) {
            refuse(30, "Result " + p.name + " of " + m->name + ": " + e.what());
        }
        reply.tables.push_back(std::move(part));
        readers.emplace(rowHandle, std::move(rs));
    }
    if (anyOut)
        reply.row = DataBlock::row(std::move(row));
    // For an unprepared call, tails and readers are dropped after the reply, so they cannot be
    // read further.
    if (cmd) {
        // What the client leaves unread stays here; one connection may not pile it up.
        std::size_t held = 0;
        for (const auto &[ordinal, rest] : rests)
            held += rest.bytes.size();
        for (const auto &[handle, rs] : readers)
            held += rs.bytes;
        // The command's earlier state was cleared in execute, so unreadBytes() counts only other
        // commands. With a 1024 KB limit, 900 KB held elsewhere and a 200 KB result, the call is
        // refused after its handler has run.
        if (held + unreadBytes() > s.o.maxUnreadBytes)
            refuse(30, "The results of " + m->name + " do not fit: this connection already holds "
                           + std::to_string(unreadBytes() / 1024) + " KB of unread results (limit "
                           + std::to_string(s.o.maxUnreadBytes / 1024) + " KB); read or close its readers first");
        cmd->outRests = std::move(rests);
        cmd->readers = std::move(readers);
    }
    write(encode(reply, blocks));
}


void Connection::next(const NextRequest &r)
{
    Command &c = command(r.commandHandle);
    const auto it = c.readers.find(r.rowHandle);
    if (it == c.readers.end())
        refuse(4, "Invalid reader handle: " + std::to_string(r.rowHandle));
    write(encode(nextBlock(it->second)));
}

MoreBlobReply Connection::chunkOf(ValueRest &rest, std::size_t chunk, bool &finished)
{
    const std::size_t n = std::min(chunk, rest.bytes.size() - rest.offset);
    const bool more = rest.offset + n < rest.bytes.size();
    MoreBlobReply reply{DataBlock::chunk(rest.bytes.substr(rest.offset, n), more)};
    rest.offset += n;
    finished = !more;
    return reply;
}

void Connection::moreBlob(const MoreBlobRequest &r)
{
    Command &c = command(r.commandHandle);
    std::map<int, ValueRest> *rests = nullptr;
    // Row handle 0 means the command's out-values; any other handle means a reader's current row.
    if (r.rowHandle == 0) {
        rests = &c.outRests;
    } else {
        const auto rd = c.readers.find(r.rowHandle);
        if (rd == c.readers.end())
            refuse(4, "Invalid reader handle: " + std::to_string(r.rowHandle));
        if (r.row != rd->second.currentRow)
            refuse(4, "Only the current row of a reader can be read further");
        rests = &rd->second.pending;
    }
    const auto it = rests->find(r.ordinal);
    if (it == rests->end())
        refuse(4, "No more data for value " + std::to_string(r.ordinal));
    bool finished = false;
    const MoreBlobReply reply = chunkOf(it->second, s.o.chunkBytes, finished);
    // A finished tail is erased, so asking for it again is refused.
    if (finished)
        rests->erase(it);
    write(encode(reply));
}


} // namespace

bool Server::Impl::firstThisMinute(const std::string &key)
{
    const auto now = Clock::now();
    if (lastLogged.size() > 4096)
        std::erase_if(lastLogged, [&](const auto &e) { return now - e.second >= std::chrono::minutes(1); });
    auto [it, added] = lastLogged.try_emplace(key, now);
    if (!added && now - it->second < std::chrono::minutes(1))
        return false;
    it->second = now;
    return true;
}

void Server::Impl::wakePoller()
{
    const char c = 1;
    // The pipe is non-blocking, so a failed write on a full pipe does not block.
    [[maybe_unused]] const auto n = ::write(wake[1], &c, 1); // a full pipe wakes it as well
}

Server::Impl::Slots::iterator Server::Impl::drop(Slots::iterator it)
{
    if (it->second.conn->counted()) {
        const auto a = perAddress.find(it->second.conn->address());
        if (a != perAddress.end() && --a->second <= 0)
            perAddress.erase(a);
    }
    return slots.erase(it);
}

// Under the lock: drops the waiting connections from `address` whose peer has gone.
void Server::Impl::dropClosed(const std::string &address)
{
    // Busy slots are skipped: their worker owns them.
    for (auto it = slots.begin(); it != slots.end();) {
        Slot &slot = it->second;
        if (slot.state == Slot::State::Busy || slot.conn->address() != address) {
            ++it;
            continue;
        }
        // A zero-timeout poll only asks whether the peer has hung up or the socket has failed.
        pollfd p{slot.conn->socket().fd(), POLLRDHUP, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            it = drop(it);
        else
            ++it;
    }
}

void Server::Impl::logOnceAMinute(const std::string &key, const std::string &text)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m);
        first = firstThisMinute(key);
    }
    if (first)
        log(text);
}

// Under the lock: whether `address` has its cap of connections open.
bool Server::Impl::overCap(const std::string &address)
{
    // A cap of zero or less turns the per-address limit off.
    if (o.maxConnectionsPerAddress <= 0)
        return false;
    auto a = perAddress.find(address);
    if (a != perAddress.end() && a->second >= o.maxConnectionsPerAddress) {
        // A client that opens a connection per call may be faster than the poller notices
        // its closed ones: those do not count.
        dropClosed(address);
        a = perAddress.find(address);
    }
    return a != perAddress.end() && a->second >= o.maxConnectionsPerAddress;
}

// A balancer's connection has named its client: it counts for the client's address from now
// on, unless that address has its cap open already.
bool Server::Impl::admitProxied(Connection &conn, const ProxyHeader &header)
{
    // On false, readProxyHeader returns Close and the worker drops the slot; no count was added.
    std::lock_guard<std::mutex> lock(m);
    const auto it = slots.find(conn.id());
    if (it == slots.end()) { // served by Server::serve(), outside the slots
        conn.becomes(header.sourceAddress, header.sourcePort);
        return true;
    }
    if (overCap(header.sourceAddress)) {
        if (firstThisMinute(header.sourceAddress))
            log("connection from " + header.sourceAddress + " (through " + conn.address() + ") refused: "
                + std::to_string(perAddress[header.sourceAddress])
                + " connections from this address are open (logged once a minute)");
        return false;
    }
    conn.becomes(header.sourceAddress, header.sourcePort);
    conn.setCounted();
    ++perAddress[header.sourceAddress];
    return true;
}

// Under the lock. New connections over a cap are closed at once; the refusal is logged once
// a minute per address, not per connection. A balancer's connection is capped once its header
// names the client.
void Server::Impl::acceptWaiting()
{
    // Accepts at most 64 connections per poller wake-up, so a burst cannot hold the lock
    // indefinitely.
    for (int i = 0; i < 64; ++i) {
        Socket sock = listener.acceptNow();
        // A closed socket means nothing could be accepted, either because none was waiting or
        // because of an error; errno tells the two apart.
        if (!sock.isOpen()) {
            const int e = errno;
            if (e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM) {
                // Out of descriptors: the connection stays in the backlog; do not spin on it.
                acceptPausedUntil = Clock::now() + std::chrono::milliseconds(200);
                if (firstThisMinute("accept"))
                    log(std::string("cannot accept connections: ") + std::strerror(e) + " (logged once a minute)");
            }
            return;
        }
        std::string address = sock.peerAddress();
        // The total cap's refusals share one log key, the empty string.
        if (int(slots.size()) >= std::max(1, o.maxConnections)) {
            if (firstThisMinute(std::string()))
                log("connection from " + address + " refused: " + std::to_string(slots.size())
                    + " connections are open (logged once a minute)");
            continue;
        }
        // A proxied connection is counted against the client's address only after its header, in
        // admitProxied.
        const bool proxied = inRanges(o.proxyProtocolFrom, address);
        if (!proxied && overCap(address)) {
            if (firstThisMinute(address))
                log("connection from " + address + " refused: " + std::to_string(perAddress[address])
                    + " connections from this address are open (logged once a minute)");
            continue;
        }
        auto conn = std::make_unique<Connection>(*this, std::move(sock), address, proxied);
        if (!proxied) {
            conn->setCounted();
            ++perAddress[address];
        }
        const int id = conn->id();
        slots.emplace(id, Slot{std::move(conn), Slot::State::Parked, Park::Read});
    }
}

// Accepts, watches the waiting connections, hands the ready ones to the workers and closes
// those whose time ran out.
void Server::Impl::pollLoop()
{
    std::vector<pollfd> fds;
    std::vector<int> ids;
    std::unique_lock<std::mutex> lock(m);
    while (!stopping) {
        fds.clear();
        ids.clear();
        fds.push_back(pollfd{wake[0], POLLIN, 0});
        const auto now = Clock::now();
        auto next = now + std::chrono::seconds(1);
        fds.push_back(pollfd{now < acceptPausedUntil ? -1 : listener.fd(), POLLIN, 0});
        if (now < acceptPausedUntil)
            next = acceptPausedUntil;
        for (auto it = slots.begin(); it != slots.end();) {
            Slot &slot = it->second;
            if (slot.state != Slot::State::Parked) {
                ++it;
                continue;
            }
            // Expired parked connections are dropped before the poll, so only live ones are
            // watched.
            const auto deadline = slot.conn->deadline();
            if (deadline <= now) {
                const std::string &address = slot.conn->address();
                if (firstThisMinute("timeout " + address))
                    log("connection " + std::to_string(it->first) + " from " + address + " closed: "
                        + (slot.conn->awaitsHeader()  ? "its PROXY header did not come in time"
                           : slot.conn->inRequest() ? "its request took too long"
                                                    : "idle too long")
                        + " (logged once a minute per address)");
                it = drop(it);
                continue;
            }
            next = std::min(next, deadline);
            fds.push_back(pollfd{slot.conn->socket().fd(), short(slot.waitsFor == Park::Write ? POLLOUT : POLLIN), 0});
            ids.push_back(it->first);
            ++it;
        }
        // The lock is released during the poll. Afterwards, each slot is looked up again, because
        // a worker may have changed it or dropped it meanwhile.
        lock.unlock();
        const int r = ::poll(fds.data(), nfds_t(fds.size()), millisecondsUntil(next));
        lock.lock();
        // A timeout, an interrupted poll or an error just rebuilds the list and polls again.
        if (stopping || r <= 0)
            continue;
        if (fds[0].revents) {
            char sink[256];
            // Drains every wake byte so the pipe stays empty and does not keep poll returning.
            while (::read(wake[0], sink, sizeof sink) > 0) {
            }
        }
        if (fds[1].revents)
            acceptWaiting();
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            const auto it = slots.find(ids[i - 2]);
            if (it == slots.end() || it->second.state != Slot::State::Parked)
                continue;
            it->second.state = Slot::State::Ready;
            ready.push_back(it->first);
            cv.notify_one();
        }
    }
}

void Server::Impl::workerLoop()
{
    std::unique_lock<std::mutex> lock(m);
    while (true) {
        cv.wait(lock, [&] { return stopping || !ready.empty(); });
        if (stopping)
            return;
        const int id = ready.front();
        ready.pop_front();
        auto it = slots.find(id);
        if (it == slots.end())
            continue;
        it->second.state = Slot::State::Busy;
        Connection *conn = it->second.conn.get();
        lock.unlock();
        Park next = Park::Close;
        try {
            next = conn->serve();
        } catch (const std::exception &e) {
            log(std::string("connection ended: ") + e.what());
        }
        lock.lock();
        it = slots.find(id); // a busy connection is removed only here
        // A stopping server drops every connection as soon as its worker hands it back.
        if (next == Park::Close || stopping) {
            drop(it);
        } else if (next == Park::Again) {
            it->second.state = Slot::State::Ready;
            ready.push_back(id);
            cv.notify_one();
        } else {
            it->second.state = Slot::State::Parked;
            it->second.waitsFor = next;
            // A parked connection is not in the poller's current fd list, so the poller is woken
            // to rebuild it.
            wakePoller();
        }
    }
}

Server::Server(const MethodRegistry &registry, ServerOptions options)
    : d(std::make_unique<Impl>(registry, std::move(options)))
{
}

Server::~Server() { stop(); }

void Server::start()
{
    if (d->running)
        return;
    if (::pipe2(d->wake, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create the server's wake-up pipe");
    try {
        d->listener.listen(d->o.address, d->o.port);
    } catch (...) {
        ::close(d->wake[0]);
        ::close(d->wake[1]);
        d->wake[0] = d->wake[1] = -1;
        throw;
    }
    d->stopping = false;
    d->running = true;
    d->pollThread = std::thread([this] { d->pollLoop(); });
    // At least one worker thread is started, even if the option says fewer.
    for (int i = 0; i < std::max(1, d->o.threads); ++i)
        d->workers.emplace_back([this] { d->workerLoop(); });
}

void Server::stop()
{
    if (!d->running)
        return;
    {
        std::lock_guard<std::mutex> lock(d->m);
        d->stopping = true;
        for (auto &[id, slot] : d->slots)
            if (slot.state == Impl::Slot::State::Busy)
                slot.conn->socket().shutdown(); // wakes a worker that waits in a fault's send
        d->wakePoller();
    }
    d->cv.notify_all();
    if (d->pollThread.joinable())
        d->pollThread.join();
    for (std::thread &t : d->workers)
        t.join();
    d->workers.clear();
    {
        std::lock_guard<std::mutex> lock(d->m);
        d->ready.clear();
        d->slots.clear();
        d->perAddress.clear();
    }
    d->listener.close();
    ::close(d->wake[0]);
    ::close(d->wake[1]);
    d->wake[0] = d->wake[1] = -1;
    d->running = false;
}

void Server::serve(Socket socket)
{
    std::string address = socket.peerAddress();
    const bool proxied = inRanges(d->o.proxyProtocolFrom, address);
    Connection conn(*d, std::move(socket), std::move(address), proxied);
    while (true) {
        Park next = Park::Close;
        try {
            next = conn.serve();
        } catch (const std::exception &e) {
            d->log(std::string("connection ended: ") + e.what());
        }
        if (next == Park::Close)
            return;
        if (next == Park::Again)
            continue;
        // Checked before each wait, because the poll timeout is clamped to a second and may end
        // early.
        if (Clock::now() >= conn.deadline())
            return;
        pollfd p{conn.socket().fd(), short(next == Park::Write ? POLLOUT : POLLIN), 0};
        if (::poll(&p, 1, millisecondsUntil(conn.deadline())) < 0 && errno != EINTR)
            return;
    }
}

bool Server::running() const { return d->running; }
std::uint16_t Server::port() const { return d->listener.port(); }

int Server::connectionCount() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return int(d->slots.size());
}

} // namespace net
