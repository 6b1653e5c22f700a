/*
 * Implements kolvex-cli. run reads the leading options into Options and dispatches to ping, call
 * or packet. A UsageError is printed with the usage text appended, any other exception as a bare
 * message, and both give status 1. call converts each text argument by its parameter's declared
 * wire form, can fill JSON parameters with the server's session record for --computer-id, executes
 * the method and prints its return value and output parameters as JSON. The JSON helpers declared
 * in the header render dates, tables, marshalled records and streams.
 */
#include "cli/kolvexcli.h"

#include "platform/datasnap/datetime.h"
#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/fieldcodec.h"
#include "platform/datasnap/packet.h"
#include "platform/datasnap/text.h"
#include "remote/baglanti.h"
#include "remote/records/records.h"
#include "remote/uzakcagri.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace cli {

using dsnap::Json;
using namespace dsnap;

namespace {

const char *kUsage =
    "Usage: kolvex-cli [--host H] [--port P] ping\n"
    "  or:  kolvex-cli [--host H] [--port P] [--computer-id ID] [--out FILE] call METHOD [ARG ...]\n"
    "  or:  kolvex-cli packet FILE\n";

const char *kHelp =
    "Diagnostic command for the Kolvex B2B server: results are JSON on standard output,\n"
    "errors go to standard error with exit status 1.\n"
    "\n"
    "Commands:\n"
    "  ping                     open a connection and print the server's product name\n"
    "  call METHOD [ARG ...]    call a remote method with its input arguments in order and\n"
    "                           print its result and output parameters (tables as rows)\n"
    "  packet FILE              decode a saved dataset packet and print it as a table\n"
    "\n"
    "Options:\n"
    "  --host H                 the server's address (127.0.0.1)\n"
    "  --port P                 the server's remote-method port (9090)\n"
    "  --computer-id ID         call with the session record the server keeps for this\n"
    "                           computer (after a login from it)\n"
    "  --out FILE               write a stream result (a picture, a PDF) into FILE\n"
    "  -h, --help               print this help and exit\n"
    "  -v, --version            print the version and exit\n";

// A separate type lets run tell mistakes in the command line, which get the usage text appended,
// from connection or server failures, which do not.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string isoDate(std::int64_t msecs)
{
    // floorDiv rather than / puts a negative millisecond count on the earlier day instead of
    // rounding it toward zero.
    const CivilDate d = civilFromDays(floorDiv(msecs, kMsPerDay));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::string isoTime(std::int64_t ms)
{
    char buf[16];
    // Takes milliseconds from midnight; e.g. 45930250 gives "12:45:30.250" (12 hours, 765 minutes
    // mod 60 = 45, 45930 seconds mod 60 = 30, 250 ms).
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                  int(ms % 1000));
    return buf;
}

std::string isoDateTime(std::int64_t msecs)
{
    // With floorDiv the remainder stays within 0 to kMsPerDay-1, so isoTime never gets a negative
    // value.
    return isoDate(msecs) + "T" + isoTime(msecs - floorDiv(msecs, kMsPerDay) * kMsPerDay);
}

// JSON has no NaN or infinity, so such doubles are written as null.
Json number(double d) { return std::isfinite(d) ? Json(d) : Json(nullptr); }

std::string readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + f.errorString().toStdString());
    const QByteArray b = f.readAll();
    return std::string(b.constData(), std::size_t(b.size()));
}

// "2024-03-15", "2024-03-15T13:45:30(.250)" or a day count -> days since 1899-12-30.
double parseDate(const std::string &s)
{
    // Fields the scan does not reach stay 0, so a bare date means midnight.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    char sep = 0;
    const int n = std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d.%3d", &y, &mo, &d, &sep, &h, &mi, &sec, &ms);
    // n also counts the %c separator: 3 for a bare date, and at least 6 once a T or space is
    // followed by hours and minutes; so "2024-03-15T13:45" is accepted with seconds 0, while
    // "2024-03-15T13" (n = 5) falls through to the number parse and fails.
    if (n >= 3 && isValidCivil(y, mo, d) && y >= 1 && (n == 3 || ((sep == 'T' || sep == ' ') && n >= 6))
        && h < 24 && mi < 60 && sec < 60)
        return tDateTimeFromMsecs(daysFromCivil(y, mo, d) * kMsPerDay + ((h * 60 + mi) * 60 + sec) * 1000LL + ms);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Otherwise the whole text must be a plain number, such as 45366.5, which is returned
    // unchanged as a day count.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw UsageError("\"" + s + "\" is not a date (YYYY-MM-DD[THH:MM:SS])");
    return v;
}

// An argument given as text, converted to the declared type of its parameter.
Value argument(const ParamDesc &p, const std::string &text)
{
    // Builds the error naming the parameter and the rejected text, e.g. argument X: "abc" is not
    // an integer.
    auto fail = [&](const char *what) -> UsageError {
        return UsageError("argument " + p.name + ": \"" + text + "\" is not " + what);
    };
    switch (wireForm(p.dataType, p.subType)) {
    case WireForm::Integer:
    // Time parameters are sent as integers, so a time is given as a plain integer, not as HH:MM.
    case WireForm::Time: {
        std::int64_t v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        // The whole text must be consumed: "12abc" and the empty string are rejected rather than
        // read as 12 or 0.
        if (r.ec != std::errc() || r.ptr != text.data() + text.size())
            throw fail("an integer");
        return v;
    }
    case WireForm::Real:
    case WireForm::Single:
    case WireForm::Decimal: {
        double v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        // A number is sent as it is; any other text is tried as a date, so "2024-03-15" reaches a
        // Double parameter as a day count, and a failure reports the date format rather than "not
        // a number".
        if (r.ec == std::errc() && r.ptr == text.data() + text.size())
            return v;
        return parseDate(text); // date parameters declared as Double
    }
    case WireForm::Timestamp:
    // The day count from parseDate is converted back to milliseconds, so a numeric day count works
    // here as well as a date.
    case WireForm::Date: return TimeStamp{msecsFromTDateTime(parseDate(text))};
    case WireForm::Boolean:
        // Only these four spellings are accepted; "True" or "yes" are rejected.
        if (text == "true" || text == "1")
            return true;
        if (text == "false" || text == "0")
            return false;
        throw fail("true or false");
    case WireForm::Text:
    case WireForm::Ansi: return fromUtf8(text);
    case WireForm::Json:
        // The literal null sends an empty value (std::monostate) instead of being parsed as JSON.
        if (text == "null")
            return std::monostate{};
        try {
            return Json::parse(text);
        } catch (const Json::exception &) {
            throw fail("JSON");
        }
    // A leading @ names a file whose bytes are sent, e.g. @photo.jpg; otherwise the text's own
    // bytes go out. rfind with position 0 is a prefix test.
    case WireForm::Bytes: return Stream{text.rfind('@', 0) == 0 ? readFile(QString::fromStdString(text.substr(1))) : text};
    case WireForm::Variant:
        // For a Variant, @FILE sends the file's bytes as a dataset packet; any other text is sent
        // as a string.
        if (text.rfind('@', 0) == 0)
            return Packet{readFile(QString::fromStdString(text.substr(1)))};
        return fromUtf8(text);
    default: break;
    }
    // Every other wire form ends here, with the numeric DBX type in the message.
    throw UsageError("argument " + p.name + " has a type the command cannot send (" + std::to_string(p.dataType) + ")");
}

// Chooses the JSON form by the value's variant alternative: a timestamp as an ISO date-time,
// marshalled JSON through recordJson, a packet decoded into a table, a stream as base64, and
// anything unrecognised as null.
Json scalarJson(const Value &v)
{
    if (isNull(v))
        return nullptr;
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto *d = std::get_if<double>(&v))
        return number(*d);
    if (const auto *b = std::get_if<bool>(&v))
        return *b;
    if (const auto *s = std::get_if<std::u16string>(&v))
        return toUtf8(*s);
    if (const auto *t = std::get_if<TimeStamp>(&v))
        return isoDateTime(t->msecs);
    if (const auto *j = std::get_if<Json>(&v))
        return recordJson(*j);
    if (const auto *p = std::get_if<Packet>(&v))
        return tableJson(readPacket(p->bytes));
    if (const auto *s = std::get_if<Stream>(&v))
        return toBase64(s->bytes);
    return nullptr;
}

struct Options {
    // The defaults match those given in the help text.
    std::string host = "127.0.0.1";
    std::uint16_t port = 9090;
    std::string computerId;
    std::string outFile;
};

void ayarla(TSQLConnection &c, const Options &o)
{
    // Only host and port go into the connection; computerId and outFile are read later by call.
    c.SetParam(QStringLiteral("HostName"), QString::fromStdString(o.host));
    c.SetParam(QStringLiteral("Port"), QString::number(o.port));
}

int ping(const Options &o, std::ostream &out)
{
    TSQLConnection c;
    ayarla(c, o);
    c.Open();
    // The product name is read from the opened connection, so the output shows the server actually
    // answered.
    const std::string product = c.DBXConnection()->dbx().productName();
    c.Close();
    out << Json{{"server", o.host + ":" + std::to_string(o.port)}, {"product", product}}.dump() << "\n";
    return 0;
}

void call(TServerMethods1Client &proxy, const Options &o, const std::string &method,
          const std::vector<std::string> &args, std::ostream &out)
{
    std::optional<Json> session;
    if (!o.computerId.empty()) {
        // The session record is fetched before the method's command is built, so an unknown
        // computer fails before the method runs.
        const TSonucBilgisi *s = proxy.BuyukGetir(QString::fromStdString(o.computerId));
        if (!s)
            throw std::runtime_error("the server has no session record for computer " + o.computerId);
        // Marshalled once and given to every JSON input below.
        session = records::marshal(*s);
    }
    net::DbxCommand &cmd = proxy.Cagir(QString::fromStdString(method)).command();
    const auto &params = cmd.parameters();
    std::size_t next = 0;
    std::string signature;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const ParamDesc &p = params[i];
        // Output and return parameters take no argument from the command line.
        if (p.direction == dbx::Out || p.direction == dbx::Return)
            continue;
        // With --computer-id, every JSON-typed input gets the session record and takes no
        // argument; without it such a parameter is an ordinary argument.
        if (p.dataType == dbx::JsonValue && session) {
            cmd.setValue(int(i), *session);
            continue;
        }
        // The signature lists only the parameters the user must supply and is used only in the
        // count error.
        signature += " " + p.name;
        // Missing arguments are counted but left unset, so the check below reports the full
        // signature: a method with inputs A and B given one argument fails with "takes 2
        // argument(s): A B", and extra arguments are never converted.
        if (next < args.size())
            cmd.setValue(int(i), argument(p, args[next]));
        ++next;
    }
    if (next != args.size())
        throw UsageError(method + " takes " + std::to_string(next) + " argument(s):" + signature);
    // Executed only after every argument has been converted and the count checked.
    cmd.execute();

    Json outs = Json::object();
    Json result = nullptr;
    bool hasOuts = false;
    // A second pass, in declaration order, over every parameter that is not a pure input.
    for (std::size_t i = 0; i < params.size(); ++i) {
        const ParamDesc &p = params[i];
        if (p.direction == dbx::In)
            continue;
        Json j;
        const WireForm form = wireForm(p.dataType, p.subType);
        // A table is read completely through the reader into a TableBuilder; with no reader, j
        // stays null.
        if (form == WireForm::Table) {
            net::DbxReader *r = cmd.reader(int(i));
            if (r) {
                TableBuilder b;
                b.setColumns(r->columns());
                r->readAll(b);
                j = tableJson(b.table());
            }
        } else if (form == WireForm::Bytes) {
            net::DbxStream *s = cmd.stream(int(i));
            // The bytes go to --out when given; the JSON shows only their count, e.g. 20480.
            if (s) {
                const std::string bytes = s->readAll();
                if (!o.outFile.empty()) {
                    QFile f(QString::fromStdString(o.outFile));
                    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
                        throw std::runtime_error("cannot write " + o.outFile);
                }
                j = bytes.size();
            }
        } else {
            j = scalarJson(cmd.value(int(i)));
        }
        // The return value is kept apart from the output parameters, which are keyed by name.
        if (p.direction == dbx::Return) {
            result = std::move(j);
        } else {
            outs[p.name] = std::move(j);
            hasOuts = true;
        }
    }
    // With output parameters, the return value joins them under "result"; otherwise only the bare
    // result is printed, e.g. 42.
    if (hasOuts) {
        outs["result"] = std::move(result);
        out << outs.dump() << "\n";
    } else {
        out << result.dump() << "\n";
    }
}

// One attempt, no retries: a support tool reports the connection's own error at once.
int call(const Options &o, const std::string &method, const std::vector<std::string> &args, std::ostream &out)
{
    TSQLConnection c;
    ayarla(c, o);
    // UzakCagri hands the proxy to the inner call; 0 is returned only when it finishes without
    // throwing, and exceptions reaching run give status 1.
    UzakCagri(c, Acilis::Dogrudan, [&](TServerMethods1Client &proxy) { call(proxy, o, method, args, out); });
    return 0;
}

int packet(const std::string &file, std::ostream &out)
{
    // A file that cannot be read throws, and run reports it without the usage text.
    out << tableJson(readPacket(readFile(QString::fromStdString(file)))).dump() << "\n";
    return 0;
}

} // namespace

// Integers in Date, Time and DateTime columns are treated as milliseconds and printed in ISO form;
// byte strings become base64; null cells and unknown alternatives give null.
Json cellJson(const Cell &cell, ColumnType type)
{
    if (std::holds_alternative<std::monostate>(cell))
        return nullptr;
    if (const auto *i = std::get_if<std::int64_t>(&cell)) {
        if (type == ColumnType::Date)
            return isoDate(*i);
        if (type == ColumnType::Time)
            return isoTime(*i);
        if (type == ColumnType::DateTime)
            return isoDateTime(*i);
        return *i;
    }
    if (const auto *d = std::get_if<double>(&cell))
        return number(*d);
    if (const auto *b = std::get_if<bool>(&cell))
        return *b;
    if (const auto *s = std::get_if<std::u16string>(&cell))
        return toUtf8(*s);
    if (const auto *by = std::get_if<std::string>(&cell))
        return toBase64(*by);
    return nullptr;
}

Json tableJson(const Table &table)
{
    Json fields = Json::array();
    for (const Column &c : table.columns)
        fields.push_back({{"name", c.name}, {"type", columnTypeName(c.type)}, {"size", c.size}});
    Json rows = Json::array();
    for (const auto &row : table.rows) {
        Json r = Json::array();
        // Stops at the shorter of the column list and the row, so a short row gives a short array
        // and surplus cells are dropped.
        for (std::size_t c = 0; c < table.columns.size() && c < row.size(); ++c)
            r.push_back(cellJson(row[c], table.columns[c].type));
        rows.push_back(std::move(r));
    }
    return Json{{"fields", std::move(fields)}, {"rows", std::move(rows)}};
}

Json recordJson(const Json &m)
{
    // Arrays are converted element by element, so a list of marshalled records becomes a list of
    // plain objects.
    if (m.is_array()) {
        Json a = Json::array();
        for (const Json &e : m)
            a.push_back(recordJson(e));
        return a;
    }
    // Anything other than an object with a "fields" object, such as a number or a plain object, is
    // returned unchanged.
    if (!m.is_object() || !m.contains("fields") || !m["fields"].is_object())
        return m;
    Json out = Json::object();
    for (auto it = m["fields"].begin(); it != m["fields"].end(); ++it) {
        std::string name = it.key();
        // One leading F is removed only when more follows: FNAME becomes NAME, while a field named
        // just F stays F.
        if (name.size() > 1 && name[0] == 'F')
            name.erase(0, 1);
        // Values are converted recursively, so records nested inside records are flattened the
        // same way.
        out[name] = recordJson(it.value());
    }
    return out;
}

int run(const QStringList &arguments, std::ostream &out, std::ostream &err)
{
    Options o;
    try {
        int i = 0;
        // Takes the next argument and moves i past it; an option at the very end is a usage error.
        auto value = [&](const QString &opt) {
            if (i + 1 >= arguments.size())
                throw UsageError("option " + opt.toStdString() + " needs a value");
            return arguments[++i].toStdString();
        };
        // Options are read only before the command: the first other word ends the loop, so in
        // "call M --host x" both --host and x become arguments of M.
        for (; i < arguments.size(); ++i) {
            const QString &a = arguments[i];
            if (a == QLatin1String("--host")) {
                o.host = value(a);
            } else if (a == QLatin1String("--port")) {
                bool ok = false;
                const int p = QString::fromStdString(value(a)).toInt(&ok);
                // ok rejects text that is not a number, and the range check rejects 0 and values
                // above 65535 before the narrowing cast.
                if (!ok || p <= 0 || p > 65535)
                    throw UsageError("--port needs a number from 1 to 65535");
                o.port = std::uint16_t(p);
            } else if (a == QLatin1String("--computer-id")) {
                o.computerId = value(a);
            } else if (a == QLatin1String("--out")) {
                o.outFile = value(a);
            } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                // Help and version return at once, whatever follows them.
                out << kUsage << "\n" << kHelp;
                return 0;
            } else if (a == QLatin1String("--version") || a == QLatin1String("-v")) {
                out << "kolvex-cli " KOLVEX_VERSION "\n";
                return 0;
            } else {
                break;
            }
        }
        if (i >= arguments.size())
            throw UsageError("no command given");
        const QString command = arguments[i++];
        std::vector<std::string> rest;
        for (; i < arguments.size(); ++i)
            rest.push_back(arguments[i].toStdString());
        // Each command checks its own count: ping takes no arguments, call at least the method
        // name, packet exactly one file; any mismatch falls through to the usage error.
        if (command == QLatin1String("ping") && rest.empty())
            return ping(o, out);
        if (command == QLatin1String("call") && !rest.empty())
            return call(o, rest.front(), std::vector<std::string>(rest.begin() + 1, rest.end()), out);
        if (command == QLatin1String("packet") && rest.size() == 1)
            return packet(rest.front(), out);
        throw UsageError("unknown command or wrong number of arguments: " + command.toStdString());
    } catch (const UsageError &e) {
        err << "kolvex-cli: " << e.what() << "\n" << kUsage;
    } catch (const std::exception &e) {
        err << "kolvex-cli: " << e.what() << "\n";
    }
    // Reached only after an exception has been caught and printed.
    return 1;
}

} // namespace cli
