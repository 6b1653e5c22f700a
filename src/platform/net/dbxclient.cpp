/*
 * A client for a framed request/reply protocol over one socket. DbxConnection opens the socket,
 * waits for the server's answer to the probe, sends the connect request, and funnels every
 * exchange through call, which reads frames until the expected reply while answering the server's
 * pull requests in between. DbxCommand prepares a text, binds parameter values, executes, then
 * decodes out values lazily from the returned row, pulling large values in chunks. DbxStream and
 * DbxReader keep the command's run number; the connection's session counter and the command's run
 * counter make every object from an earlier open, prepare or execute refuse further use.
 */
#include "platform/net/dbxclient.h"

#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/row.h"

#include <algorithm>

namespace net {

using namespace dsnap;

namespace {

// The platform's inline room for a string or byte value at row offset `off`.
std::size_t inlineRoom(std::size_t off)
{
    // E.g. off 0 gives min(65535, 30717) = 30717; off 29693 gives 30720 - 29693 - 3 = 1024; off
    // 29700 passes the threshold and also gets 1024, so the room never drops below 1024.
    constexpr std::size_t nominal = 30720;
    if (off + 1027 > nominal)
        return 1024;
    return std::min<std::size_t>(0xFFFF, nominal - off - 3);
}

// The largest piece of a parameter's remaining bytes sent in answer to one pull request from the
// server.
constexpr std::size_t kPullChunk = 32747;

[[noreturn]] void unexpected(const char *what)
{
    throw ProtocolError(std::string("unexpected reply from the server: ") + what);
}

} // namespace

// ---------------------------------------------------------------- DbxConnection

DbxConnection::~DbxConnection()
{
    // A destructor must not throw, so any failure while closing is dropped.
    try {
        close();
    } catch (...) {
    }
}

void DbxConnection::open(const ConnectionSettings &settings)
{
    // Reopening first closes the old socket. Incrementing the session makes handles of commands,
    // streams and readers from the previous session count as foreign, so they never send requests
    // on the new connection.
    close();
    m_settings = settings;
    m_reader = FrameReader(FrameReader::Role::Client, settings.codec.limits);
    ++m_session;
    m_socket = Socket::connectTo(settings.host, settings.port, settings.connectTimeout, settings.localAddress);
    try {
        // The probe; the server's answer is checked by the frame reader.
        const auto probeDeadline = Clock::now() + settings.connectTimeout;
        m_socket.sendAll(kProbe.data(), kProbe.size(), probeDeadline);
        Frame f;
        char buf[64];
        while (true) {
            const auto e = m_reader.next(f);
            if (e == FrameReader::Event::Probe)
                break;
            if (e == FrameReader::Event::Frame)
                unexpected("a frame before the answer to the probe");
            const std::size_t n = m_socket.receiveSome(buf, sizeof buf, probeDeadline);
            if (n == 0)
                throw NetError(NetError::Kind::Closed, "Read error: the server closed the connection");
            m_reader.feed(buf, n);
        }
        // The connect request goes through call, so an error reply from the server surfaces as
        // RemoteError and the catch below closes the socket.
        const auto reply = call(encode(ConnectRequest{settings.properties}), Expect::Connect);
        const auto *c = std::get_if<ConnectReply>(&reply);
        if (!c)
            unexpected("not a connect reply");
        m_product = c->productName;
    } catch (...) {
        // A failed open leaves the connection closed (isOpen false) before the exception goes on.
        m_socket.close();
        throw;
    }
}

void DbxConnection::close()
{
    // Closing an already closed connection does nothing; the disconnect request is best effort and
    // its failure does not stop the socket from closing.
    if (!m_socket.isOpen())
        return;
    try {
        send(encode(DisconnectRequest{0}));
    } catch (...) {
    }
    m_socket.close();
}

// Closes without a disconnect request; used after I/O or protocol errors, when the byte stream can
// no longer be trusted to be in step.
void DbxConnection::fail() { m_socket.close(); }

std::unique_ptr<DbxCommand> DbxConnection::createCommand()
{
    if (!isOpen())
        throw NetError(NetError::Kind::Closed, "the connection is closed");
    return std::unique_ptr<DbxCommand>(new DbxCommand(this));
}

// Each call takes a fresh deadline from now, so readTimeout bounds one exchange, not the whole
// session.
Clock::time_point DbxConnection::deadline() const { return Clock::now() + m_settings.readTimeout; }

void DbxConnection::send(const std::string &frame)
{
    if (!isOpen())
        throw NetError(NetError::Kind::Closed, "the connection is closed");
    try {
        // A failed or timed-out send may leave half a frame on the wire, so the connection is
        // closed instead of being reused.
        m_socket.sendAll(frame, deadline());
    } catch (...) {
        fail();
        throw;
    }
}

Frame DbxConnection::readFrame(Clock::time_point until)
{
    Frame f;
    try {
        while (true) {
            // Frames already buffered in the reader are returned before the socket is read again;
            // probe answers arriving later are skipped.
            const auto e = m_reader.next(f);
            if (e == FrameReader::Event::Frame)
                return f;
            if (e == FrameReader::Event::Probe)
                continue;
            m_buffer.resize(65536);
            const std::size_t n = m_socket.receiveSome(m_buffer.data(), m_buffer.size(), until);
            if (n == 0)
                throw NetError(NetError::Kind::Closed, "Read error: the server closed the connection");
            m_reader.feed(m_buffer.data(), n);
        }
    } catch (const RemoteError &) {
        throw;
    } catch (...) {
        fail();
        throw;
    }
}

ServerMessage DbxConnection::call(const std::string &request, Expect expect, const PullHandler &onPull)
{
    send(request);
    // One deadline covers every frame of this call, including the replies to pull requests
    // answered in between.
    const auto until = deadline();
    while (true) {
        const Frame f = readFrame(until);
        ServerMessage m;
        try {
            m = parseServerMessage(f, expect, m_settings.codec.limits);
        } catch (...) {
            fail();
            throw;
        }
        // An error reply ends the call with RemoteError but leaves the connection open for the
        // next request.
        if (const auto *e = std::get_if<ErrorReply>(&m))
            throw RemoteError(e->name, e->code, e->message);
        // Pull requests can arrive before the final reply; each is answered, by the handler or
        // with an error frame, and the loop keeps waiting.
        if (std::holds_alternative<MoreBlobPull>(m) || std::holds_alternative<NextPull>(m)
            || std::holds_alternative<CallbackPull>(m)) {
            if (onPull) {
                onPull(m);
            } else {
                // Nothing of ours to pull from; let the server go on.
                send(encode(ErrorReply{"TDBXError", 30, "The client has no value for this request"}));
            }
            continue;
        }
        if (std::holds_alternative<MetadataFrame>(m) || std::holds_alternative<OtherFrame>(m))
            continue;
        const bool isData = std::holds_alternative<DataBlock>(m);
        // A data block is the final answer only to a Next request, and any other reply only to
        // other requests; a mismatch closes the connection before throwing.
        if (isData != (expect == Expect::Next)) {
            fail();
            unexpected(isData ? "a data frame" : "a result where row data was expected");
        }
        return m;
    }
}

// ---------------------------------------------------------------- DbxCommand

DbxCommand::~DbxCommand()
{
    // Readers and streams are destroyed first, while the command is still live, so their own close
    // requests go out before the command's. The handle is closed only in the session that issued
    // it.
    m_readers.clear();
    m_streams.clear();
    if (m_handle >= 0 && m_conn->isOpen() && m_conn->session() == m_session) {
        try {
            m_conn->send(encode(CommandCloseRequest{m_handle}));
        } catch (...) {
        }
    }
}

void DbxCommand::prepare(const std::string &text)
{
    PrepareRequest p;
    // A handle from this session is reused; -1 asks the server for a new one.
    p.commandHandle = (m_handle >= 0 && m_conn->session() == m_session) ? m_handle : -1;
    p.text = text;
    const auto reply = m_conn->call(encode(p), Expect::Prepare);
    const auto *r = std::get_if<PrepareReply>(&reply);
    if (!r)
        unexpected("not a prepare reply");
    // State changes only after a successful reply, so a failed prepare leaves the earlier
    // preparation in place. The new run number makes streams and readers of the old run stale.
    m_session = m_conn->session();
    m_handle = r->commandHandle;
    m_text = text;
    m_params = r->parameters;
    m_values.assign(m_params.size(), Value{});
    m_readers.clear();
    m_streams.clear();
    m_decoded.clear();
    m_executed = false;
    ++m_run;
}

const ParamDesc &DbxCommand::desc(int ordinal) const
{
    if (ordinal < 0 || std::size_t(ordinal) >= m_params.size())
        throw ProtocolError("parameter " + std::to_string(ordinal) + " of " + m_text + " does not exist");
    return m_params[std::size_t(ordinal)];
}

void DbxCommand::setValue(int ordinal, Value v)
{
    // The lookup serves only as the range check; an unknown ordinal throws before the vector is
    // touched.
    desc(ordinal);
    m_values[std::size_t(ordinal)] = std::move(v);
}

bool DbxCommand::live(std::uint64_t run) const
{
    // Streams and readers may send requests only when all four hold: same run, executed,
    // connection open, same session.
    return run == m_run && m_executed && m_conn->isOpen() && m_conn->session() == m_session;
}

void DbxCommand::execute()
{
    if (!isPrepared() || m_conn->session() != m_session)
        throw ProtocolError("the command is not prepared on this connection");
    // The server discards the previous readers itself; tell it about those still open first.
    m_readers.clear();
    // Clearing the executed flag and bumping the run before sending means that if execute throws,
    // nothing from the previous run is still usable.
    m_streams.clear();
    m_decoded.clear();
    m_executed = false;
    ++m_run;

    std::string row;
    std::map<int, std::string> rests;
    for (std::size_t i = 0; i < m_params.size(); ++i) {
        const ParamDesc &d = m_params[i];
        // Out and return parameters take a NULL slot in the row so every parameter keeps its
        // position.
        if (d.direction == dbx::Out || d.direction == dbx::Return) {
            RowWriter(row).null();
            continue;
        }
        if (d.dataType == dbx::Table && !isNull(m_values[i]))
            throw ProtocolError("input tables are not supported (parameter " + d.name + ")");
        // writeField writes at most the room left at the current row length and returns the rest;
        // e.g. a first parameter with 40000 bytes keeps at most 30717 inline and leaves the
        // remaining bytes for the server to pull by ordinal.
        std::string rest = writeField(row, d.dataType, d.subType, m_values[i], inlineRoom(row.size()));
        if (!rest.empty())
            rests.emplace(int(i), std::move(rest));
    }
    ExecuteRequest req;
    req.commandHandle = m_handle;
    // The row is sent only when the command has parameters.
    if (!m_params.empty())
        req.row = std::move(row);

    std::map<int, std::size_t> sent;
    auto onPull = [&](const ServerMessage &m) {
        const auto *p = std::get_if<MoreBlobPull>(&m);
        // Only a MoreBlobPull for the parameter row (row handle 0) and an ordinal with remaining
        // bytes can be answered; anything else gets an error frame so the server goes on.
        const auto it = p && p->rowHandle == 0 ? rests.find(p->ordinal) : rests.end();
        if (it == rests.end()) {
            m_conn->send(encode(ErrorReply{"TDBXError", 30, "The client has no value for this request"}));
            return;
        }
        std::size_t &off = sent[p->ordinal];
        // `sent` keeps each ordinal's offset across pulls; a 70000-byte remainder goes out as
        // 32747 (more), 32747 (more), 4506 (last).
        const std::size_t n = std::min(kPullChunk, it->second.size() - off);
        const bool more = off + n < it->second.size();
        m_conn->send(encode(DataBlock::chunk(it->second.substr(off, n), more)));
        off += n;
    };
    const auto reply = m_conn->call(encode(req), Expect::Execute, onPull);
    const auto *r = std::get_if<ExecuteReply>(&reply);
    if (!r)
        unexpected("not an execute reply");
    // With no row in the reply the stored row is empty, and reading a value then fails in the row
    // reader.
    m_row = r->row ? r->row->bytes : std::string();

    // Table parts belong, in order, to the table-typed out values whose slot is not NULL.
    std::vector<int> tableOrdinals;
    if (!r->tables.empty()) {
        RowReader rr(m_row);
        for (std::size_t i = 0; i < m_params.size() && !rr.atEnd(); ++i) {
            const RawField f = rr.next();
            const ParamDesc &d = m_params[i];
            if (d.dataType == dbx::Table && d.direction != dbx::In && !f.isNull())
                tableOrdinals.push_back(int(i));
        }
        // A command whose only parameter is a table gets the table even when no slot in the row
        // matched it.
        if (tableOrdinals.empty() && m_params.size() == 1 && m_params[0].dataType == dbx::Table)
            tableOrdinals.push_back(0);
        if (tableOrdinals.size() != r->tables.size())
            throw ProtocolError("the reply has " + std::to_string(r->tables.size()) + " tables for "
                                + std::to_string(tableOrdinals.size()) + " table values");
    }
    // Set before the data blocks are read, so readers created below count as live and their
    // destructors close them on the server if a later block fails.
    m_executed = true;
    const auto until = m_conn->deadline();
    for (std::size_t k = 0; k < r->tables.size(); ++k) {
        ServerMessage m;
        try {
            // Each table part is followed by its first data block, read under one deadline.
            // readFrame already closes on I/O errors; a protocol error from parsing is closed
            // here.
            m = parseServerMessage(m_conn->readFrame(until), Expect::Next, m_conn->settings().codec.limits);
        } catch (const ProtocolError &) {
            m_conn->fail();
            throw;
        }
        if (const auto *e = std::get_if<ErrorReply>(&m))
            throw RemoteError(e->name, e->code, e->message);
        auto *block = std::get_if<DataBlock>(&m);
        if (!block) {
            m_conn->fail();
            unexpected("no row data after a table");
        }
        m_readers[tableOrdinals[k]].reset(
            new DbxReader(this, r->tables[k], std::move(*block), m_conn->settings().codec));
    }
}

RawField DbxCommand::field(int ordinal) const
{
    if (!m_executed)
        throw ProtocolError("the command has not been executed");
    // The row is parsed from its start on every call, skipping `ordinal` fields; value() caches
    // results so this happens once per value.
    RowReader rr(m_row);
    rr.skip(std::size_t(ordinal));
    return rr.next();
}

bool DbxCommand::pull(std::uint64_t run, int ordinal, std::int64_t row, bool parameterRow, std::int32_t rowHandle,
                      std::string &out)
{
    // Code 4 marks a stream or reader whose command was closed, re-prepared or executed again
    // since it was made.
    if (!live(run))
        throw RemoteError("TDBXError", 4, "Command closed or executed again");
    MoreBlobRequest req;
    req.commandHandle = m_handle;
    // Each request carries a new blob handle from the command's counter.
    req.blobHandle = ++m_blobCounter;
    req.row = row;
    req.ordinal = ordinal;
    req.isParameterRow = parameterRow;
    req.rowHandle = rowHandle;
    const auto reply = m_conn->call(encode(req), Expect::MoreBlob);
    const auto *r = std::get_if<MoreBlobReply>(&reply);
    if (!r)
        unexpected("not a more_blob reply");
    // The limit is checked before appending, so `out` never grows past maxValueBytes.
    if (out.size() + r->chunk.bytes.size() > m_conn->settings().codec.limits.maxValueBytes)
        throw ProtocolError("a value is larger than the limit of "
                            + std::to_string(m_conn->settings().codec.limits.maxValueBytes) + " bytes");
    out += r->chunk.bytes;
    return r->chunk.more();
}

std::string DbxCommand::assemble(int ordinal, const RawField &f)
{
    // The field's own bytes are the inline prefix; for a partial field the rest is pulled from the
    // parameter row until the server reports no more, then checked against the declared legacy
    // length when there is one.
    std::string whole(f.view());
    if (f.isPartial()) {
        while (pull(m_run, ordinal, 0, true, 0, whole)) {
        }
        if (f.legacyLength && whole.size() != f.legacyLength)
            throw ProtocolError("a value has the wrong length");
    }
    return whole;
}

Value DbxCommand::value(int ordinal)
{
    const ParamDesc &d = desc(ordinal);
    // A value is decoded once per execution; later calls return the cached copy without pulling
    // again.
    if (const auto it = m_decoded.find(ordinal); it != m_decoded.end())
        return it->second;
    const RawField f = field(ordinal);
    Value v;
    const WireForm form = wireForm(d.dataType, d.subType);
    if (f.isNull())
        v = std::monostate{};
    else if (isChunked(form))
        v = decodeChunked(d.dataType, d.subType, assemble(ordinal, f), m_conn->settings().codec);
    else
        v = decodeValue(d.dataType, d.subType, f, m_conn->settings().codec);
    m_decoded[ordinal] = v;
    return v;
}

DbxStream *DbxCommand::stream(int ordinal)
{
    const ParamDesc &d = desc(ordinal);
    // The stream object is cached per ordinal and owned by the command; a NULL value gives a null
    // pointer and is not cached.
    if (auto it = m_streams.find(ordinal); it != m_streams.end())
        return it->second.get();
    const RawField f = field(ordinal);
    if (f.isNull())
        return nullptr;
    if (wireForm(d.dataType, d.subType) != WireForm::Bytes)
        throw ProtocolError("parameter " + d.name + " is not a stream");
    if (f.form != FieldForm::Tiny && f.form != FieldForm::Big && f.form != FieldForm::LegacyBlob
        && f.form != FieldForm::LegacyRef)
        throw ProtocolError("stream field of " + d.name + " has a wrong header");
    // The stream starts with the inline bytes and is complete when the field was not partial.
    auto *s = new DbxStream(this, ordinal, std::string(f.view()), !f.isPartial());
    m_streams[ordinal].reset(s);
    return s;
}

DbxReader *DbxCommand::reader(int ordinal)
{
    desc(ordinal);
    if (!m_executed)
        throw ProtocolError("the command has not been executed");
    const auto it = m_readers.find(ordinal);
    // Null when the executed reply had no table for this ordinal.
    return it == m_readers.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- DbxStream

DbxStream::DbxStream(DbxCommand *command, int ordinal, std::string prefix, bool complete)
    : m_command(command), m_run(command->run()), m_ordinal(ordinal), m_bytes(std::move(prefix)), m_complete(complete)
{
}

bool DbxStream::fetchMore()
{
    if (m_complete)
        return false;
    const std::size_t before = m_bytes.size();
    // True while bytes arrived or more may come; a pull that returns no bytes and no more ends the
    // fetching.
    m_complete = !m_command->pull(m_run, m_ordinal, 0, true, 0, m_bytes);
    return m_bytes.size() > before || !m_complete;
}

std::size_t DbxStream::read(char *buffer, std::size_t n)
{
    // Fetches until n bytes lie after the position or the value is complete; a position past the
    // end copies nothing. E.g. 10 bytes, position 8, n 5, complete: 2 bytes are copied.
    while (m_bytes.size() - std::min(m_pos, m_bytes.size()) < n && fetchMore()) {
    }
    const std::size_t avail = m_pos < m_bytes.size() ? m_bytes.size() - m_pos : 0;
    const std::size_t k = std::min(n, avail);
    std::copy_n(m_bytes.data() + m_pos, k, buffer);
    m_pos += k;
    return k;
}

// The position is not clamped; read treats a position past the end as no bytes left.
void DbxStream::seek(std::size_t position) { m_pos = position; }

std::size_t DbxStream::size()
{
    // Fetching everything is the only way to know the size, so this pulls the whole value.
    while (fetchMore()) {
    }
    return m_bytes.size();
}

std::string DbxStream::readAll()
{
    size();
    // The whole value is returned from its start, whatever the position was, and the position
    // moves to the end.
    m_pos = m_bytes.size();
    return m_bytes;
}

// ---------------------------------------------------------------- DbxReader

DbxReader::DbxReader(DbxCommand *command, const TablePart &part, DataBlock first, const CodecOptions &o)
    : m_command(command), m_rowHandle(part.fields.rowHandle), m_decoder(part.columns, o), m_block(std::move(first)),
      m_run(command->run())
{
}

DbxReader::~DbxReader()
{
    // The close request is sent only while the command's run is live; a stale reader's row handle
    // means nothing to the server any more.
    if (m_command->live(m_run)) {
        try {
            m_command->connection().send(encode(ReaderCloseRequest{m_rowHandle, m_command->handle()}));
        } catch (...) {
        }
    }
}

std::string DbxReader::fetchCell(int column, std::size_t rowInBlock)
{
    std::string rest;
    // Cells too large for the block are pulled by absolute row (block start plus row in block)
    // under the reader's row handle, not from the parameter row.
    while (m_command->pull(m_run, column, m_blockStart + std::int64_t(rowInBlock), false, m_rowHandle, rest)) {
    }
    return rest;
}

bool DbxReader::decodeBlock(RowSink &sink)
{
    if (m_finished)
        return false;
    // A pending block, the one handed over at execute, is decoded without a request; otherwise the
    // next block is asked for from the current position, unless the last block said there are no
    // more.
    if (!m_blockPending) {
        if (!m_block.more()) {
            m_finished = true;
            return false;
        }
        if (!m_command->live(m_run))
            throw RemoteError("TDBXError", 4, "Command closed or executed again");
        NextRequest req{m_rowHandle, m_position, m_command->handle()};
        auto reply = m_command->connection().call(encode(req), Expect::Next);
        // call accepts only a data block for a Next request, so the variant holds one here.
        m_block = std::move(std::get<DataBlock>(reply));
    }
    m_blockPending = false;
    // The block's first row number is recorded before decoding so fetchCell can address rows of
    // this block.
    m_blockStart = m_position;
    const std::size_t n = m_decoder.decode(m_block.bytes, sink, [this](int c, std::size_t r) { return fetchCell(c, r); });
    m_position += std::int64_t(n);
    if (!m_block.more())
        m_finished = true;
    return true;
}

bool DbxReader::next()
{
    // m_current counts rows already handed out from the buffered block (0: no current row); blocks
    // are decoded until one yields rows, so empty blocks are skipped.
    while (m_current >= m_rows.rows.size()) {
        TableBuilder b;
        b.setColumns(columns());
        if (!decodeBlock(b)) {
            // At the end the buffer is emptied, so value() throws instead of returning the last
            // row again.
            m_rows.rows.clear();
            m_current = 0;
            return false;
        }
        m_rows = b.take();
        m_current = 0;
    }
    ++m_current;
    return true;
}

const Cell &DbxReader::value(int column) const
{
    if (m_current == 0 || m_current > m_rows.rows.size())
        throw ProtocolError("the reader has no current row");
    const auto &row = m_rows.rows[m_current - 1];
    if (column < 0 || std::size_t(column) >= row.size())
        throw ProtocolError("column " + std::to_string(column) + " does not exist");
    return row[std::size_t(column)];
}

void DbxReader::readAll(RowSink &sink)
{
    // Rows of the current block not read yet, then the rest straight from the wire.
    if (m_current < m_rows.rows.size()) {
        Table rest;
        rest.columns = m_rows.columns;
        rest.rows.assign(m_rows.rows.begin() + std::ptrdiff_t(m_current), m_rows.rows.end());
        // Forwards every row call to the caller's sink but swallows the column announcement that
        // replay makes.
        struct NoColumns : RowSink {
            RowSink &s;
            explicit NoColumns(RowSink &t) : s(t) {}
            void setColumns(const std::vector<Column> &) override {}
            void beginRow() override { s.beginRow(); }
            void null(int c) override { s.null(c); }
            void integer(int c, std::int64_t v) override { s.integer(c, v); }
            void real(int c, double v) override { s.real(c, v); }
            void boolean(int c, bool v) override { s.boolean(c, v); }
            void text(int c, const char16_t *d, std::size_t n) override { s.text(c, d, n); }
            void bytes(int c, const char *d, std::size_t n) override { s.bytes(c, d, n); }
            void dateTime(int c, std::int64_t v) override { s.dateTime(c, v); }
            void endRow() override { s.endRow(); }
        } forward(sink);
        replay(rest, forward);
        m_current = m_rows.rows.size();
    }
    // The buffered rows are cleared so that next() afterwards continues from the wire rather than
    // the old block.
    m_rows.rows.clear();
    m_current = 0;
    while (decodeBlock(sink)) {
    }
}

} // namespace net
