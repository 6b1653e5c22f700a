#include "platform/net/server.h"

#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/fieldcodec.h"
#include "platform/datasnap/framing.h"
#include "platform/datasnap/messages.h"
#include "platform/datasnap/readercodec.h"
#include "platform/datasnap/row.h"
#include "platform/net/socket.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace net {

using namespace dsnap;

namespace {

// An error frame to send instead of a reply.
struct Refusal {
    std::string name;
    int code;
    std::string message;
};

[[noreturn]] void refuse(int code, const std::string &message, const std::string &name = "TDBXError")
{
    throw Refusal{name, code, message};
}

// The connection is to be closed (peer gone, out of step, stop, fault).
struct Hangup {};

} // namespace

struct Server::Impl {
    Impl(const MethodRegistry &r, ServerOptions opt) : registry(r), o(std::move(opt)) {}

    const MethodRegistry &registry;
    ServerOptions o;
    Listener listener;
    std::thread acceptThread;
    std::vector<std::thread> workers;
    std::mutex m;
    std::condition_variable cv;
    std::deque<Socket> pending;
    std::set<Socket *> active;
    bool stopping = false;
    std::atomic<bool> running{false};
    std::atomic<int> nextId{1};

    void log(const std::string &s) const
    {
        if (o.log)
            o.log(s);
    }
    void acceptLoop();
    void workerLoop();
};

namespace {

class Connection {
public:
    Connection(Server::Impl &server, Socket &socket) : s(server), sock(socket), reader(FrameReader::Role::Server, server.o.limits)
    {
        session.id = s.nextId++;
        session.peer = sock.peerName();
    }
    void run();

private:
    struct ValueRest {
        std::string bytes;
        std::size_t offset = 0;
    };
    struct ReaderState {
        TablePtr table;
        std::size_t nextRow = 0;
        std::int64_t currentRow = -1;
        std::map<int, ValueRest> pending; // continued cells of the current row
    };
    struct Command {
        const MethodInfo *method = nullptr;
        std::map<int, ValueRest> outRests;
        std::map<std::int32_t, ReaderState> readers;
    };

    Frame read(bool betweenRequests);
    void write(const std::string &bytes);
    void error(const Refusal &r);
    void dispatch(ClientMessage &msg);
    bool applyFault(const std::string &method, const std::string &text);
    Command &command(std::int32_t handle);
    int openReaders() const;

    void prepare(const PrepareRequest &r);
    void execute(ExecuteRequest &r);
    void next(const NextRequest &r);
    void moreBlob(const MoreBlobRequest &r);
    std::string pullInput(const ParamDesc &d, int ordinal, const RawField &f);
    DataBlock nextBlock(ReaderState &rs);
    static MoreBlobReply chunkOf(ValueRest &rest, std::size_t chunk, bool &done);

    Server::Impl &s;
    Socket &sock;
    FrameReader reader;
    Session session;
    bool connected = false;
    bool dropMidReply = false;
    bool done = false;
    std::vector<std::optional<Command>> commands;
    std::string buffer;
};

Frame Connection::read(bool betweenRequests)
{
    Frame f;
    while (true) {
        const auto e = reader.next(f);
        if (e == FrameReader::Event::Frame)
            return f;
        if (e == FrameReader::Event::Probe) {
            write(std::string(kProbeReply));
            continue;
        }
        const bool idle = betweenRequests && reader.buffered() == 0;
        const auto deadline = Clock::now() + (idle ? s.o.idleTimeout : s.o.ioTimeout);
        buffer.resize(65536);
        std::size_t n = 0;
        try {
            n = sock.receiveSome(buffer.data(), buffer.size(), deadline);
        } catch (const NetError &) {
            throw Hangup{};
        }
        if (n == 0)
            throw Hangup{};
        reader.feed(buffer.data(), n);
    }
}

void Connection::write(const std::string &bytes)
{
    try {
        if (dropMidReply) {
            sock.sendAll(bytes.data(), bytes.size() / 2, Clock::now() + s.o.ioTimeout);
            throw Hangup{};
        }
        sock.sendAll(bytes, Clock::now() + s.o.ioTimeout);
    } catch (const NetError &) {
        throw Hangup{};
    }
}

void Connection::error(const Refusal &r)
{
    ErrorReply e;
    e.name = r.name;
    e.code = r.code;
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
    case Fault::Stall: {
        // Keep the connection and read nothing more, until the peer or the server gives up.
        char sink[4096];
        while (true) {
            try {
                if (sock.receiveSome(sink, sizeof sink, Clock::now() + std::chrono::hours(1)) == 0)
                    throw Hangup{};
            } catch (const NetError &) {
                throw Hangup{};
            }
        }
    }
    }
    return false;
}

Connection::Command &Connection::command(std::int32_t handle)
{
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

void Connection::run()
{
    try {
        while (!done) {
            Frame f;
            ClientMessage msg;
            try {
                f = read(true);
                msg = parseClientMessage(f, s.o.limits);
            } catch (const ProtocolError &e) {
                // The read position is lost: answer once, then hang up.
                s.log("connection " + std::to_string(session.id) + ": " + e.what());
                try {
                    error(Refusal{"TDBXError", 2, e.what()});
                } catch (const Hangup &) {
                }
                return;
            }
            try {
                dispatch(msg);
            } catch (const Refusal &r) {
                error(r);
            } catch (const ProtocolError &e) {
                error(Refusal{"TDBXError", 2, e.what()});
            }
        }
    } catch (const Hangup &) {
    }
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
        if (rc->commandHandle >= 0 && std::size_t(rc->commandHandle) < commands.size() && commands[std::size_t(rc->commandHandle)])
            commands[std::size_t(rc->commandHandle)]->readers.erase(rc->rowHandle);
    } else if (auto *cc = std::get_if<CommandCloseRequest>(&msg)) {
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

std::string Connection::pullInput(const ParamDesc &d, int ordinal, const RawField &f)
{
    std::string whole(f.view());
    bool more = true;
    std::int32_t blob = 0;
    while (more) {
        MoreBlobPull pull;
        pull.blobHandle = ++blob;
        pull.ordinal = ordinal;
        write(encode(pull));
        ClientMessage reply;
        try {
            reply = parseClientMessage(read(false), s.o.limits);
        } catch (const ProtocolError &) {
            throw Hangup{};
        }
        if (const auto *e = std::get_if<ErrorReply>(&reply))
            refuse(e->code, "the client could not send parameter " + d.name + ": " + e->message);
        const auto *block = std::get_if<DataBlock>(&reply);
        if (!block)
            throw Hangup{};
        if (whole.size() + block->bytes.size() > s.o.limits.maxValueBytes)
            refuse(30, "parameter " + d.name + " is larger than " + std::to_string(s.o.limits.maxValueBytes) + " bytes");
        whole += block->bytes;
        more = block->more();
    }
    if (f.legacyLength && whole.size() != f.legacyLength)
        refuse(30, "parameter " + d.name + " has the wrong length");
    return whole;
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
    rs.pending.clear();
    for (PendingCell &c : cells)
        rs.pending[c.column] = ValueRest{std::move(c.rest), 0};
    return DataBlock::block(std::move(out), rs.nextRow < rs.table->rows.size());
}

void Connection::execute(ExecuteRequest &r)
{
    const MethodInfo *m = nullptr;
    Command *cmd = nullptr;
    if (r.unprepared) {
        m = s.registry.find(r.unprepared->text);
        if (!m)
            refuse(105, r.unprepared->text + " method not found in the server method list");
        for (const ParamDecl &p : m->params)
            if (p.direction != dbx::In)
                refuse(30, "Commands with output values must be prepared");
    } else {
        cmd = &command(r.commandHandle);
        m = cmd->method;
        cmd->outRests.clear();
        cmd->readers.clear();
    }
    if (!r.tables.empty())
        refuse(30, "Input tables are not supported by this server");

    // In-values, in ordinal order; continued ones are pulled before the method runs.
    std::vector<Value> values(m->params.size());
    if (!m->params.empty()) {
        if (!r.row)
            refuse(11, "Parameter row missing for " + m->name);
        RowReader rr(*r.row);
        for (std::size_t i = 0; i < m->params.size(); ++i) {
            const ParamDecl &p = m->params[i];
            ParamDesc d;
            d.dataType = p.dataType;
            d.subType = p.subType;
            d.name = p.name;
            RawField f;
            try {
                f = rr.next();
            } catch (const ProtocolError &) {
                refuse(11, "Parameter " + p.name + " of " + m->name + " is missing from the request");
            }
            if (p.direction == dbx::Out || p.direction == dbx::Return || f.isNull())
                continue;
            const WireForm form = wireForm(p.dataType, p.subType);
            try {
                if (isChunked(form) && f.isPartial())
                    values[i] = decodeChunked(p.dataType, p.subType, pullInput(d, int(i), f), CodecOptions{CodePage::Windows1254, s.o.limits});
                else
                    values[i] = decodeValue(p.dataType, p.subType, f, CodecOptions{CodePage::Windows1254, s.o.limits});
            } catch (const ProtocolError &e) {
                refuse(30, "Parameter " + p.name + " of " + m->name + ": " + e.what());
            }
        }
        if (!rr.atEnd())
            refuse(30, "The parameter row of " + m->name + " has more fields than the method has parameters");
    }

    CallContext ctx(m->params, std::move(values), session);
    try {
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
        if (openReaders() + int(readers.size()) >= s.o.maxOpenReaders)
            refuse(30, "Too many open readers on this connection");
        TablePart part;
        part.fields = TableFields{cmd ? r.commandHandle : -1, false, ++rowHandle, 0, true};
        for (const Column &c : (*t)->columns)
            part.columns.push_back(toReaderColumn(c));
        ReaderState rs;
        rs.table = *t;
        try {
            blocks.push_back((*t)->rows.empty() ? DataBlock::emptyReader() : nextBlock(rs));
        } catch (const ProtocolError &e) {
            refuse(30, "Result " + p.name + " of " + m->name + ": " + e.what());
        }
        reply.tables.push_back(std::move(part));
        readers.emplace(rowHandle, std::move(rs));
    }
    if (anyOut)
        reply.row = DataBlock::row(std::move(row));
    if (cmd) {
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
    if (finished)
        rests->erase(it);
    write(encode(reply));
}

} // namespace

void Server::Impl::acceptLoop()
{
    while (true) {
        {
            std::lock_guard<std::mutex> lock(m);
            if (stopping)
                return;
        }
        Socket sock = listener.accept(std::chrono::milliseconds(100));
        if (!sock.isOpen())
            continue;
        std::lock_guard<std::mutex> lock(m);
        if (stopping)
            return;
        if (int(pending.size()) >= o.maxPendingConnections) {
            log("connection refused: " + std::to_string(pending.size()) + " connections are waiting");
            continue; // closes it
        }
        pending.push_back(std::move(sock));
        cv.notify_one();
    }
}

void Server::Impl::workerLoop()
{
    while (true) {
        Socket sock;
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return stopping || !pending.empty(); });
            if (stopping)
                return;
            sock = std::move(pending.front());
            pending.pop_front();
            active.insert(&sock);
        }
        try {
            Connection(*this, sock).run();
        } catch (const std::exception &e) {
            log(std::string("connection ended: ") + e.what());
        }
        std::lock_guard<std::mutex> lock(m);
        active.erase(&sock);
        sock.close();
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
    d->listener.listen(d->o.address, d->o.port);
    d->stopping = false;
    d->running = true;
    d->acceptThread = std::thread([this] { d->acceptLoop(); });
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
        for (Socket *s : d->active)
            s->shutdown();
        d->pending.clear();
    }
    d->cv.notify_all();
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    for (std::thread &t : d->workers)
        t.join();
    d->workers.clear();
    d->listener.close();
    d->running = false;
}

bool Server::running() const { return d->running; }
std::uint16_t Server::port() const { return d->listener.port(); }

int Server::connectionCount() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return int(d->active.size() + d->pending.size());
}

} // namespace net
