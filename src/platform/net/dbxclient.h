#pragma once
// The client side of the protocol: a connection (probe, connect, disconnect), prepared
// commands with typed parameters, and the results they own - readers that pull further row
// blocks with "next", streams that pull their bytes with "more_blob" as they are read.
//
// A connection and everything made from it belong to one thread. Every wait is bounded: the
// connect time-out per attempt, the read time-out per call. After a time-out or a malformed
// reply the connection is closed (its byte stream is out of step); after an error frame from
// the server it stays usable.

#include "platform/datasnap/error.h"
#include "platform/datasnap/fieldcodec.h"
#include "platform/datasnap/framing.h"
#include "platform/datasnap/messages.h"
#include "platform/datasnap/readercodec.h"
#include "platform/datasnap/value.h"
#include "platform/net/socket.h"

#include <chrono>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

struct ConnectionSettings {
    std::string host = "localhost";
    std::uint16_t port = 211;
    std::string localAddress; // numeric IPv4 to call from; empty: any
    // Sent with the connect request, in this order; every value is a string.
    std::vector<std::pair<std::string, std::string>> properties;
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(5)};
    std::chrono::milliseconds readTimeout{std::chrono::seconds(30)};
    dsnap::CodecOptions codec;
};

class DbxCommand;

class DbxConnection {
public:
    DbxConnection() = default;
    ~DbxConnection(); // closes
    DbxConnection(const DbxConnection &) = delete;
    DbxConnection &operator=(const DbxConnection &) = delete;

    // Connects, sends the probe and the connect request. Throws NetError (cannot connect, time
    // out), dsnap::RemoteError (the server refused) or dsnap::ProtocolError.
    void open(const ConnectionSettings &settings);
    // Sends disconnect and closes the socket; does nothing when closed.
    void close();
    bool isOpen() const { return m_socket.isOpen(); }
    const ConnectionSettings &settings() const { return m_settings; }
    const std::string &productName() const { return m_product; }
    // Changes with every open; results of an earlier session are void.
    std::uint64_t session() const { return m_session; }

    std::unique_ptr<DbxCommand> createCommand();

    // ---- used by commands and their results ----
    void send(const std::string &frame);
    // Sends a request and reads until the frame that answers it; pulls of the server are
    // answered by `onPull` (which sends its answer). Throws dsnap::RemoteError for an error
    // frame; closes the connection on time-outs and malformed replies.
    using PullHandler = std::function<void(const dsnap::ServerMessage &)>;
    dsnap::ServerMessage call(const std::string &request, dsnap::Expect expect, const PullHandler &onPull = {});
    dsnap::Frame readFrame(std::chrono::steady_clock::time_point deadline);
    std::chrono::steady_clock::time_point deadline() const;
    // Marks the stream as broken: closes the socket without a disconnect.
    void fail();

private:
    Socket m_socket;
    dsnap::FrameReader m_reader;
    ConnectionSettings m_settings;
    std::string m_product;
    std::uint64_t m_session = 0;
    std::string m_buffer;
};

// Bytes of a stream result, fetched chunk by chunk as they are read.
class DbxStream {
public:
    // Reads up to n bytes; fewer only at the end of the stream.
    std::size_t read(char *buffer, std::size_t n);
    void seek(std::size_t position);
    std::size_t position() const { return m_pos; }
    // Reads everything and returns the length.
    std::size_t size();
    std::string readAll();

private:
    friend class DbxCommand;
    DbxStream(DbxCommand *command, int ordinal, std::string prefix, bool complete);
    bool fetchMore();

    DbxCommand *m_command;
    std::uint64_t m_run;
    int m_ordinal;
    std::string m_bytes;
    bool m_complete;
    std::size_t m_pos = 0;
};

// A forward-only row reader over the blocks of one table part.
class DbxReader {
public:
    ~DbxReader(); // tells the server when the command still runs the same execution
    const std::vector<dsnap::Column> &columns() const { return m_decoder.columns(); }
    int columnCount() const { return int(columns().size()); }
    // Moves to the next row; false after the last one.
    bool next();
    // A cell of the current row.
    const dsnap::Cell &value(int column) const;
    // Delivers every row not yet read (the current one excluded) to the sink, after
    // setColumns. Faster than next()/value() for large row sets.
    void readAll(dsnap::RowSink &sink);
    std::int64_t rowsRead() const { return m_position; }

private:
    friend class DbxCommand;
    DbxReader(DbxCommand *command, const dsnap::TablePart &part, dsnap::DataBlock first, const dsnap::CodecOptions &o);
    // Decodes the pending block (fetching it first when needed) into the sink; false at the end.
    bool decodeBlock(dsnap::RowSink &sink);
    std::string fetchCell(int column, std::size_t rowInBlock);

    DbxCommand *m_command;
    std::int32_t m_rowHandle;
    dsnap::RowDecoder m_decoder;
    dsnap::DataBlock m_block;
    bool m_blockPending = true;    // m_block not yet decoded
    bool m_finished = false;       // the last block was decoded
    std::uint64_t m_run;           // the execution that produced the reader
    std::int64_t m_position = 0;   // rows delivered so far
    std::int64_t m_blockStart = 0; // position of the first row of m_block
    dsnap::Table m_rows;           // decoded rows of the current block (next()/value())
    std::size_t m_current = 0;     // 1 + index of the current row in m_rows; 0 before the first
};

class DbxCommand {
public:
    ~DbxCommand(); // closes the command on the server when its connection is still the same
    DbxCommand(const DbxCommand &) = delete;
    DbxCommand &operator=(const DbxCommand &) = delete;

    // "TServerMethods1.Name": asks the server for the parameter list.
    void prepare(const std::string &text);
    bool isPrepared() const { return m_handle >= 0; }
    // Prepared on the connection's current session (not void by a reopening).
    bool isCurrent() const { return isPrepared() && m_conn->isOpen() && m_conn->session() == m_session; }
    const std::string &text() const { return m_text; }
    const std::vector<dsnap::ParamDesc> &parameters() const { return m_params; }
    std::int32_t handle() const { return m_handle; }

    // In-values by ordinal, converted to the declared type when the command executes.
    void setValue(int ordinal, dsnap::Value v);
    // Runs the command; results of the previous run are gone.
    void execute();

    // Out values by ordinal (after execute). Strings, packets and other chunked values are
    // read completely; a NULL field gives std::monostate.
    dsnap::Value value(int ordinal);
    // A stream result (NULL field: nullptr), owned by the command.
    DbxStream *stream(int ordinal);
    // A reader result (nil: nullptr), owned by the command.
    DbxReader *reader(int ordinal);

    DbxConnection &connection() { return *m_conn; }
    // Fetches the next chunk of a continued value of execution `run` with more_blob; returns
    // true while more chunks remain. Throws when the command ran again or was closed since.
    bool pull(std::uint64_t run, int ordinal, std::int64_t row, bool parameterRow, std::int32_t rowHandle,
              std::string &out);
    // True while results of execution `run` can still be fetched.
    bool live(std::uint64_t run) const;
    std::uint64_t run() const { return m_run; }

private:
    friend class DbxConnection;
    explicit DbxCommand(DbxConnection *conn) : m_conn(conn) {}
    const dsnap::ParamDesc &desc(int ordinal) const;
    dsnap::RawField field(int ordinal) const;
    std::string assemble(int ordinal, const dsnap::RawField &f);

    DbxConnection *m_conn;
    std::uint64_t m_session = 0;
    std::int32_t m_handle = -1;
    std::string m_text;
    std::vector<dsnap::ParamDesc> m_params;
    std::vector<dsnap::Value> m_values;
    std::uint64_t m_run = 0;
    bool m_executed = false;
    std::string m_row; // output parameter row
    std::map<int, std::unique_ptr<DbxReader>> m_readers;
    std::map<int, std::unique_ptr<DbxStream>> m_streams;
    std::map<int, dsnap::Value> m_decoded;
    std::int32_t m_blobCounter = 0;
};

} // namespace net
