#pragma once

#include <QString>
#include <stdexcept>

namespace kt::rpc {

// Everything this library throws. message() is meant for a log or for the
// person who made the call.
class RpcError : public std::runtime_error {
public:
    explicit RpcError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Bytes that are not a message of ours: a wrong header, a size beyond the
// limit, a truncated or inconsistent body, parameters of the wrong type.
class ProtocolError : public RpcError {
public:
    using RpcError::RpcError;
};

// The connection could not be opened or was lost.
class TransportError : public RpcError {
public:
    using RpcError::RpcError;
};

// The peer did not answer in time (connecting or waiting for a response).
class TimeoutError : public TransportError {
public:
    using TransportError::TransportError;
};

// The server could not show that it is the one meant: its certificate is
// not trusted, not the one pinned, or it could not prove the access key.
class TrustError : public TransportError {
public:
    using TransportError::TransportError;
};

// A call that the server ran and that failed there. On the server a service
// throws it to choose the class name the caller sees; on the client the
// channel raises it for every exception message that comes back.
class RemoteException : public RpcError {
public:
    RemoteException(const QString &className, const QString &message) : RpcError(message), m_className(className) {}
    const QString &className() const { return m_className; }

private:
    QString m_className;
};

} // namespace kt::rpc
