#pragma once
// The registry of server methods: what a server offers, with the parameter descriptors that a
// prepare request returns, and the handlers that run them.
//
//   net::MethodRegistry reg;
//   reg.add("TServerMethods1.Concat",
//           {net::in("A", dsnap::dbx::Int32), net::in("B", dsnap::dbx::WideString)},
//           net::returns(dsnap::dbx::WideString),
//           [](net::CallContext &c) {
//               c.setResult(std::to_string(c.integer(0)) + c.utf8(1));
//           });
//
// Handlers run on the server's worker threads, one call at a time per connection but several
// connections at once: whatever they share must be thread-safe.

#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/value.h"

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace net {

// One declared parameter (or the return value). dataType/subType are DBX codes:
//   Int32 6, Int64 18, Int16 5, Boolean 4, Double 7, DateTime 11, WideString 26,
//   JsonValue 37 with subType 40 (UserObject) for marshalled records, Table 23 with subType 40
//   (TDBXReader; 0 for a method declared with exactly TDataSet or TParams), BinaryBlob 33 with
//   subType 40 (TStream), Variant 35 (OleVariant / dataset packets).
struct ParamDecl {
    std::string name;
    std::int32_t dataType = dsnap::dbx::Int32;
    std::int32_t subType = 0;
    std::int32_t direction = dsnap::dbx::In;
};

// Builders with the sub type the platform's server declares for the type (40 for streams,
// readers and objects, 0 otherwise).
ParamDecl in(std::string name, std::int32_t dataType, std::int32_t subType = -1);
ParamDecl out(std::string name, std::int32_t dataType, std::int32_t subType = -1);
ParamDecl inOut(std::string name, std::int32_t dataType, std::int32_t subType = -1);
ParamDecl returns(std::int32_t dataType, std::int32_t subType = -1);

// Raised by a handler to send a specific error frame. Any other std::exception becomes
// name "Exception", code 5 and its what() text. The server prefixes "Remote error: ".
class MethodError : public std::runtime_error {
public:
    MethodError(std::string name, int code, const std::string &message)
        : std::runtime_error(message), m_name(std::move(name)), m_code(code) {}
    explicit MethodError(const std::string &message) : MethodError("Exception", 5, message) {}
    const std::string &name() const { return m_name; }
    int code() const { return m_code; }

private:
    std::string m_name;
    int m_code;
};

// What a handler sees of the connection it serves.
struct Session {
    int id = 0;                                                    // unique per connection
    std::string peer;                                              // "address:port"
    std::vector<std::pair<std::string, std::string>> properties;   // from the connect request
    std::any data;                                                 // free for the handlers
};

// One call: the decoded in-values by ordinal, and slots for the out-values and the result.
// Values are converted to the declared type when they are set; a value that does not fit
// raises MethodError.
class CallContext {
public:
    CallContext(const std::vector<ParamDecl> &params, std::vector<dsnap::Value> values, Session &session);

    std::size_t count() const { return m_values.size(); }
    const ParamDecl &declaration(std::size_t ordinal) const;
    // Ordinal of a declared parameter by name (case-insensitive ASCII); throws MethodError.
    std::size_t ordinal(std::string_view name) const;

    // Typed reads of in/in-out parameters; raise MethodError on a type mismatch. A null
    // value reads as 0 / false / empty.
    const dsnap::Value &value(std::size_t ordinal) const;
    bool isNull(std::size_t ordinal) const;
    std::int64_t integer(std::size_t ordinal) const;
    double real(std::size_t ordinal) const;   // Double params; DateTime as days since 1899-12-30
    bool boolean(std::size_t ordinal) const;
    std::u16string text(std::size_t ordinal) const;
    std::string utf8(std::size_t ordinal) const;
    const dsnap::Json &json(std::size_t ordinal) const; // records; null when the client sent nil
    std::string bytes(std::size_t ordinal) const;       // streams and packets

    // Out/in-out parameters and the return value (the ordinal after the declared ones).
    void set(std::size_t ordinal, dsnap::Value v);
    void setResult(dsnap::Value v);
    void set(std::size_t ordinal, std::string_view utf8Text); // WideString from UTF-8
    void setResult(std::string_view utf8Text);
    void set(std::size_t ordinal, const char *utf8Text) { set(ordinal, std::string_view(utf8Text)); }
    void setResult(const char *utf8Text) { setResult(std::string_view(utf8Text)); }
    void set(std::size_t ordinal, const std::string &utf8Text) { set(ordinal, std::string_view(utf8Text)); }
    void setResult(const std::string &utf8Text) { setResult(std::string_view(utf8Text)); }
    // Numbers and Booleans of any C++ type, without narrowing.
    template <class T>
        requires std::is_arithmetic_v<T>
    void set(std::size_t ordinal, T v)
    {
        set(ordinal, number(v));
    }
    template <class T>
        requires std::is_arithmetic_v<T>
    void setResult(T v)
    {
        setResult(number(v));
    }

    Session &session() { return m_session; }
    const std::vector<dsnap::Value> &values() const { return m_values; }
    std::vector<dsnap::Value> takeValues() { return std::move(m_values); }

private:
    template <class T>
    static dsnap::Value number(T v)
    {
        if constexpr (std::is_same_v<T, bool>)
            return v;
        else if constexpr (std::is_integral_v<T>)
            return std::int64_t(v);
        else
            return double(v);
    }

    const std::vector<ParamDecl> &m_params;
    std::vector<dsnap::Value> m_values;
    Session &m_session;
};

using Handler = std::function<void(CallContext &)>;

struct MethodInfo {
    std::string name;                // "TServerMethods1.Concat"
    std::vector<ParamDecl> params;   // declared ones, then the return value (if any) last
    Handler handler;
};

class MethodRegistry {
public:
    // Registers a method; `result` absent for a procedure. Throws std::invalid_argument on a
    // duplicate name (compared case-insensitively, as the lookup is).
    void add(std::string qualifiedName, std::vector<ParamDecl> params, std::optional<ParamDecl> result,
             Handler handler);
    // Case-insensitive lookup of "Class.Method"; nullptr when absent.
    const MethodInfo *find(std::string_view qualifiedName) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, MethodInfo> m_methods; // key: lower-case name
};

} // namespace net
