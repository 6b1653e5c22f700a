/*
 * Holds the bodies of the server-method registry and the per-call context that handlers use.
 * MethodRegistry::add appends the optional result descriptor as the last parameter and stores
 * methods under a lower-cased name, and find looks them up the same way. The server then builds a
 * CallContext over a method's parameter list and the decoded in-values, and the handler reads them
 * through the typed getters. Every value a handler stores through set or setResult passes through
 * conform, which turns it into the form the declared DBX type carries on the wire. Type mismatches
 * and bad ordinals surface as MethodError "TDBXError", code 30.
 */
#include "platform/net/servermethods.h"

#include "platform/datasnap/datetime.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/fieldcodec.h"
#include "platform/datasnap/text.h"

#include <algorithm>
#include <cctype>

namespace net {

using namespace dsnap;

namespace {

// ASCII case folding used for both registry keys and parameter-name lookup, so both sides must go
// through it for matches to work.
std::string lower(std::string_view s)
{
    // Each char is cast to unsigned char before std::tolower, because passing a negative char
    // value is undefined.
    std::string out(s);
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Streams, readers and marshalled objects are "user" types; a TDataSet or TParams table and
// plain JSON values pass 0 explicitly.
std::int32_t defaultSubType(std::int32_t type, std::int32_t sub)
{
    // A negative sub type (the builders' default of -1) means "choose one"; any explicit value,
    // including 0, is kept as given.
    if (sub >= 0)
        return sub;
    // in("S", BinaryBlob) gets UserObject, in("N", Int32) gets 0, and in("T", Table, 0) keeps 0
    // because the sub type was given.
    return (type == dbx::BinaryBlob || type == dbx::Table || type == dbx::JsonValue) ? dbx::UserObject : 0;
}

ParamDecl make(std::string name, std::int32_t type, std::int32_t sub, std::int32_t dir)
{
    return ParamDecl{std::move(name), type, defaultSubType(type, sub), dir};
}

// Being [[noreturn]] is what lets each case in conform and each typed getter end on this call
// without falling through or returning.
[[noreturn]] void typeError(const ParamDecl &p, const char *wanted)
{
    throw MethodError("TDBXError", 30, "parameter " + p.name + " is not " + wanted);
}

// Converts a handler's value to what the declared type carries on the wire.
Value conform(const ParamDecl &p, Value v)
{
    // Null passes for every declared type, so a handler can always clear an out value.
    if (isNull(v))
        return v;
    switch (wireForm(p.dataType, p.subType)) {
    case WireForm::Integer:
        if (std::holds_alternative<std::int64_t>(v))
            return v;
        // A bool becomes 1 or 0 here, e.g. true becomes 1.
        if (const auto *b = std::get_if<bool>(&v))
            return std::int64_t(*b ? 1 : 0);
        typeError(p, "an integer");
    case WireForm::Real:
    case WireForm::Single:
    case WireForm::Decimal:
        if (const auto *i = std::get_if<std::int64_t>(&v))
            return double(*i);
        // Converts a TimeStamp in milliseconds to TDateTime days, the same conversion real()
        // applies when reading.
        if (const auto *t = std::get_if<TimeStamp>(&v))
            return tDateTimeFromMsecs(t->msecs);
        if (std::holds_alternative<double>(v))
            return v;
        typeError(p, "a number");
    case WireForm::Boolean:
        if (std::holds_alternative<bool>(v))
            return v;
        typeError(p, "a Boolean");
    case WireForm::Timestamp:
    case WireForm::Date:
        // This is the reverse direction: a TDateTime double becomes a TimeStamp of milliseconds.
        if (const auto *d = std::get_if<double>(&v))
            return TimeStamp{msecsFromTDateTime(*d)};
        if (std::holds_alternative<TimeStamp>(v))
            return v;
        typeError(p, "a date");
    case WireForm::Time:
        if (std::holds_alternative<std::int64_t>(v))
            return v;
        typeError(p, "a time of day");
    case WireForm::Text:
    case WireForm::Ansi:
        if (std::holds_alternative<std::u16string>(v))
            return v;
        typeError(p, "a string");
    case WireForm::Json:
        if (std::holds_alternative<Json>(v))
            return v;
        typeError(p, "a JSON value");
    case WireForm::Table:
        if (std::holds_alternative<TablePtr>(v)) {
            if (const auto &t = std::get<TablePtr>(v)) {
                try {
                    // Validates the table before it is sent, so that a malformed table fails the
                    // call with MethodError instead of reaching the encoder; a null TablePtr skips
                    // the check.
                    t->check();
                } catch (const ProtocolError &e) {
                    throw MethodError("TDBXError", 30, e.what());
                }
            }
            return v;
        }
        typeError(p, "a table");
    case WireForm::Bytes:
        if (std::holds_alternative<Stream>(v))
            return v;
        // A Packet's bytes are moved into a Stream, which is possible because v is taken by value.
        if (auto *pk = std::get_if<Packet>(&v))
            return Stream{std::move(pk->bytes)};
        typeError(p, "a stream");
    case WireForm::Variant:
        if (std::holds_alternative<Packet>(v) || std::holds_alternative<std::int64_t>(v)
            || std::holds_alternative<double>(v) || std::holds_alternative<bool>(v)
            || std::holds_alternative<std::u16string>(v) || std::holds_alternative<TimeStamp>(v))
            return v;
        // Converts the other way from the Bytes case: a Stream is sent as a Packet for Variant
        // parameters.
        if (auto *s = std::get_if<Stream>(&v))
            return Packet{std::move(s->bytes)};
        typeError(p, "an OleVariant");
    case WireForm::Callback:
    // Callback and None have no value form, so they drop out of the switch to the error below.
    case WireForm::None:
        break;
    }
    throw MethodError("TDBXError", 30, "parameter " + p.name + " has a type that cannot be sent");
}

} // namespace

ParamDecl in(std::string name, std::int32_t dataType, std::int32_t subType)
{
    return make(std::move(name), dataType, subType, dbx::In);
}
ParamDecl out(std::string name, std::int32_t dataType, std::int32_t subType)
{
    return make(std::move(name), dataType, subType, dbx::Out);
}
ParamDecl inOut(std::string name, std::int32_t dataType, std::int32_t subType)
{
    return make(std::move(name), dataType, subType, dbx::InOut);
}
ParamDecl returns(std::int32_t dataType, std::int32_t subType)
{
    return make("ReturnParameter", dataType, subType, dbx::Return);
}

CallContext::CallContext(const std::vector<ParamDecl> &params, std::vector<Value> values, Session &session)
    : m_params(params), m_values(std::move(values)), m_session(session)
{
    // The vector is sized to the declaration count, so every out and return ordinal has a slot.
    // Extra in-values are dropped, and missing ones become default-constructed Values.
    m_values.resize(params.size());
}

const ParamDecl &CallContext::declaration(std::size_t ordinal) const
{
    if (ordinal >= m_params.size())
        throw MethodError("TDBXError", 30, "parameter " + std::to_string(ordinal) + " does not exist");
    return m_params[ordinal];
}

std::size_t CallContext::ordinal(std::string_view name) const
{
    // The lookup lower-cases every declared name on each call; with a handful of parameters, a
    // linear scan is enough.
    const std::string l = lower(name);
    for (std::size_t i = 0; i < m_params.size(); ++i)
        if (lower(m_params[i].name) == l)
            return i;
    throw MethodError("TDBXError", 30, "parameter " + std::string(name) + " does not exist");
}

const Value &CallContext::value(std::size_t ordinal) const
{
    // Called only for its range check, so that a bad ordinal raises MethodError rather than
    // indexing past m_values.
    declaration(ordinal);
    return m_values[ordinal];
}

bool CallContext::isNull(std::size_t ordinal) const { return dsnap::isNull(value(ordinal)); }

std::int64_t CallContext::integer(std::size_t ordinal) const
{
    const Value &v = value(ordinal);
    if (dsnap::isNull(v))
        return 0;
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto *b = std::get_if<bool>(&v))
        return *b;
    // declaration() is called again here only to get the parameter name for the message.
    typeError(declaration(ordinal), "an integer");
}

double CallContext::real(std::size_t ordinal) const
{
    const Value &v = value(ordinal);
    if (dsnap::isNull(v))
        return 0;
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return double(*i);
    if (const auto *t = std::get_if<TimeStamp>(&v))
        return tDateTimeFromMsecs(t->msecs);
    typeError(declaration(ordinal), "a number");
}

bool CallContext::boolean(std::size_t ordinal) const
{
    const Value &v = value(ordinal);
    if (dsnap::isNull(v))
        return false;
    if (const auto *b = std::get_if<bool>(&v))
        return *b;
    typeError(declaration(ordinal), "a Boolean");
}

std::u16string CallContext::text(std::size_t ordinal) const
{
    const Value &v = value(ordinal);
    if (dsnap::isNull(v))
        return {};
    if (const auto *s = std::get_if<std::u16string>(&v))
        return *s;
    typeError(declaration(ordinal), "a string");
}

std::string CallContext::utf8(std::size_t ordinal) const { return toUtf8(text(ordinal)); }

const Json &CallContext::json(std::size_t ordinal) const
{
    // A static is needed because a reference is returned: a null parameter must yield a Json that
    // outlives the call.
    static const Json null;
    const Value &v = value(ordinal);
    if (dsnap::isNull(v))
        return null;
    if (const auto *j = std::get_if<Json>(&v))
        return *j;
    typeError(declaration(ordinal), "a JSON value");
}

std::string CallContext::bytes(std::size_t ordinal) const
{
    const Value &v = value(ordinal);
    if (dsnap::isNull(v))
        return {};
    if (const auto *s = std::get_if<Stream>(&v))
        return s->bytes;
    if (const auto *p = std::get_if<Packet>(&v))
        return p->bytes;
    typeError(declaration(ordinal), "a stream");
}

void CallContext::set(std::size_t ordinal, Value v)
{
    const ParamDecl &p = declaration(ordinal);
    // In parameters are rejected, while Out, InOut and Return slots are accepted.
    if (p.direction == dbx::In)
        throw MethodError("TDBXError", 30, "parameter " + p.name + " is an input parameter");
    m_values[ordinal] = conform(p, std::move(v));
}

void CallContext::setResult(Value v)
{
    // add places the return value last, so a method has one only if its final parameter has
    // direction Return.
    if (m_params.empty() || m_params.back().direction != dbx::Return)
        throw MethodError("TDBXError", 30, "the method has no return value");
    set(m_params.size() - 1, std::move(v));
}

void CallContext::set(std::size_t ordinal, std::string_view utf8Text)
{
    try {
        set(ordinal, Value(fromUtf8(utf8Text)));
    } catch (const ProtocolError &e) {
        // A ProtocolError from fromUtf8 would otherwise escape as a non-MethodError and be
        // reported as code 5.
        throw MethodError("TDBXError", 30, e.what());
    }
}

void CallContext::setResult(std::string_view utf8Text)
{
    if (m_params.empty() || m_params.back().direction != dbx::Return)
        throw MethodError("TDBXError", 30, "the method has no return value");
    set(m_params.size() - 1, utf8Text);
}

void MethodRegistry::add(std::string qualifiedName, std::vector<ParamDecl> params, std::optional<ParamDecl> result,
                         Handler handler)
{
    // The key is lower-cased here, which makes both the duplicate check and find case-insensitive,
    // while the stored name keeps its original case.
    const std::string key = lower(qualifiedName);
    if (qualifiedName.find('.') == std::string::npos)
        throw std::invalid_argument("a server method name is Class.Method: " + qualifiedName);
    if (m_methods.count(key))
        throw std::invalid_argument("server method registered twice: " + qualifiedName);
    for (const ParamDecl &p : params)
        if (p.direction == dbx::Return)
            throw std::invalid_argument("the return value of " + qualifiedName + " goes in `result`");
    if (result) {
        // The direction is forced to Return whatever builder produced the descriptor, so setResult
        // can recognise the result.
        result->direction = dbx::Return;
        if (result->name.empty())
            result->name = "ReturnParameter";
        // Appended after the declared parameters; for example, Concat(A, B) with a result has
        // ordinals 0, 1 and 2, and setResult writes ordinal 2.
        params.push_back(*result);
    }
    m_methods.emplace(key, MethodInfo{std::move(qualifiedName), std::move(params), std::move(handler)});
}

const MethodInfo *MethodRegistry::find(std::string_view qualifiedName) const
{
    const auto it = m_methods.find(lower(qualifiedName));
    return it == m_methods.end() ? nullptr : &it->second;
}

std::vector<std::string> MethodRegistry::names() const
{
    std::vector<std::string> out;
    // Names come out in the order of the lower-case keys, since std::map is sorted.
    for (const auto &[k, m] : m_methods)
        out.push_back(m.name);
    return out;
}

} // namespace net
