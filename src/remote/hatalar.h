#pragma once
// The errors of remote work that are the program's own (the transport's are net::NetError,
// dsnap::RemoteError and dsnap::ProtocolError; a dataset's is data::DataSetError), and the class
// name a plain error box shows in front of an error's text.

#include <QString>

#include <exception>
#include <stdexcept>

// The proxy's own errors (no connection object, a result of the wrong kind).
class EDBXError : public std::runtime_error {
public:
    explicit EDBXError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// A picture from the server that cannot be decoded.
class EJPEG : public std::runtime_error {
public:
    EJPEG() : std::runtime_error("JPEG resmi okunamadı") {}
};

// "EIdSocketError" for the transport, "TDBXError" for the server's and the protocol's errors,
// "EDatabaseError" for a dataset's, "EJPEG", else "Exception".
QString HataSinifi(const std::exception &e);
// The class name, ": " and the error's text.
QString SinifliHataMetni(const std::exception &e);
