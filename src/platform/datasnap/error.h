#pragma once

#include <stdexcept>
#include <string>

namespace dsnap {

// Raised for every malformed or over-limit input and for values a writer cannot encode.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error frame sent by the peer ({"error":{"name":..,"code":..,"message":..}}).
class RemoteError : public std::runtime_error {
public:
    RemoteError(std::string name, int code, const std::string &message)
        : std::runtime_error(message), m_name(std::move(name)), m_code(code) {}
    const std::string &name() const { return m_name; }
    int code() const { return m_code; }

private:
    std::string m_name;
    int m_code;
};

} // namespace dsnap
