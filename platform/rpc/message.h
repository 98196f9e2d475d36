#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <variant>

// The messages of our remote calls. A frame (frame.h) carries one encoded
// message:
//
//   u8 kind, u32 call id, text service, text name, u16 value count, values
//   value: u8 tag, then 0 Null | 1 text (u32 byte length, UTF-8) | 2 i32 |
//          3 i64 | 4 bool (one byte, 0 or 1) | 5 double | 6 bytes (u32 length, raw)
//
// Numbers are little-endian. A request names the service and the operation
// and carries the In parameters in contract order; a response is named
// "<operation>Response" and carries the result first, then the Out
// parameters; an exception is named by its class and carries its text.
//
// An event is pushed by the server without being asked for: call id 0, the
// event sink as the service, the event's name as the name, its parameters as
// the values. It travels on the same connection between the answers, so a
// client that is waiting for an answer sets events aside until it has it.
// Clients from before events never see one: the server sends events only to
// connections that registered for them.
namespace kt::rpc {

using Value = std::variant<std::monostate, QString, qint32, qint64, bool, double, QByteArray>;
using ValueList = QList<Value>;

enum class MessageKind : quint8 { Request = 1, Response = 2, Exception = 3, Event = 4 };

struct Message {
    MessageKind kind = MessageKind::Request;
    quint32 callId = 0;
    QString service;
    QString name;
    ValueList values;
};

QString responseName(const QString &operation);

// The name of a value's wire type ("null", "text", …) for error messages.
QString typeName(const Value &value);

QByteArray encodeMessage(const Message &message);
// The same bytes in parts, large byte values as parts of their own (shared,
// not copied), for writing to a socket.
QList<QByteArray> encodeMessageParts(const Message &message);
qint64 partsSize(const QList<QByteArray> &parts);
// Throws ProtocolError on anything malformed; nothing is returned half-read.
// A large byte value at the end of a body handed over whole (moved in) takes
// over the body's buffer instead of being copied.
Message decodeMessage(QByteArray body);

Message exceptionMessage(quint32 callId, const QString &service, const QString &className, const QString &text);
Message eventMessage(const QString &sink, const QString &event, const ValueList &parameters);

} // namespace kt::rpc
