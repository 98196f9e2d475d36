/*
 * Encodes messages into a little-endian binary body and decodes them back. A body holds a kind
 * byte, a u32 call id, service and name as length-prefixed UTF-8, a u16 value count, then each
 * value as a tag byte and its payload. Writer collects the body as a list of parts so that large
 * byte values stay separate. Reader checks every length against the bytes left before using it,
 * and decodeMessage also enforces the shape of exception and event messages.
 */
#include "platform/rpc/message.h"
#include "platform/rpc/rpcerror.h"

#include <QtEndian>
#include <cstring>

namespace kt::rpc {

namespace {

enum Tag : quint8 { TagNull = 0, TagText = 1, TagInt32 = 2, TagInt64 = 3, TagBool = 4, TagDouble = 5, TagBytes = 6 };

// Large byte values stay parts of their own, shared rather than copied:
// a data packet of many megabytes is written to the socket as it is.
constexpr qsizetype kSeparatePart = 64 * 1024;

class Writer {
public:
    template <typename T> void number(T v)
    {
        const T le = qToLittleEndian(v);
        m_out.append(reinterpret_cast<const char *>(&le), sizeof le);
    }
    void bytes(const QByteArray &b)
    {
        number<quint32>(quint32(b.size()));
        // A value under 64 KiB is appended inline. A larger one closes the current part and
        // becomes a part of its own: a 1 MiB blob yields the parts [bytes so far, blob], with the
        // blob's length already at the end of the first part.
        if (b.size() < kSeparatePart) {
            m_out.append(b);
            return;
        }
        m_parts.append(std::exchange(m_out, QByteArray()));
        m_parts.append(b);
    }

    void text(const QString &s) { bytes(s.toUtf8()); }
    void value(const Value &v)
    {
        std::visit(
            [this](const auto &x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    number<quint8>(TagNull);
                } else if constexpr (std::is_same_v<T, QString>) {
                    number<quint8>(TagText), text(x);
                } else if constexpr (std::is_same_v<T, qint32>) {
                    number<quint8>(TagInt32), number<qint32>(x);
                } else if constexpr (std::is_same_v<T, qint64>) {
                    number<quint8>(TagInt64), number<qint64>(x);
                } else if constexpr (std::is_same_v<T, bool>) {
                    number<quint8>(TagBool), number<quint8>(x ? 1 : 0);
                } else if constexpr (std::is_same_v<T, double>) {
                    // The double's bit pattern travels as a u64, so NaN payloads and signed zeros
                    // come back unchanged.
                    quint64 bits;
                    std::memcpy(&bits, &x, sizeof bits);
                    number<quint8>(TagDouble), number<quint64>(bits);
                } else {
                    number<quint8>(TagBytes), bytes(x);
                }
            },
            v);
    }
    QList<QByteArray> parts()
    {
        // An empty writer still yields one empty part, and a trailing inline part is added only
        // when it is non-empty. The list therefore always has at least one part, which frameParts
        // relies on when it prepends the header.
        if (!m_out.isEmpty() || m_parts.isEmpty())
            m_parts.append(std::exchange(m_out, QByteArray()));
        return std::exchange(m_parts, {});
    }

private:
    QByteArray m_out;
    QList<QByteArray> m_parts;
};

// Every read checks what is left, so that no length in the input can make
// the reader step outside the body.
class Reader {
public:
    explicit Reader(QByteArray in) : m_in(std::move(in)), m_size(m_in.size()) {}

    template <typename T> T number()
    {
        // The remaining length is checked before memcpy, so a truncated body throws instead of
        // reading past its end.
        need(sizeof(T), "number");
        T v;
        std::memcpy(&v, m_in.constData() + m_pos, sizeof v);
        m_pos += qsizetype(sizeof v);
        return qFromLittleEndian(v);
    }
    QByteArray bytes()
    {
        const quint32 size = number<quint32>();
        need(size, "byte string");
        // The buffer is taken over only when the string ends the body, is at least 64 KiB, and
        // m_in is not shared with another QByteArray.
        if (m_pos + qsizetype(size) == m_size && size >= kSeparatePart && m_in.isDetached()) {
            // The last value of the body takes the body's own buffer:
            // dropping the bytes in front of it moves a pointer, not the data.
            QByteArray b = std::move(m_in);
            b.remove(0, m_pos);
            m_pos = m_size;
            return b;
        }
        // Otherwise the string is taken with mid and the position moves past it.
        const QByteArray b = m_in.mid(m_pos, qsizetype(size));
        m_pos += qsizetype(size);
        return b;
    }
    QString text() { return QString::fromUtf8(bytes()); }
    Value value()
    {
        switch (number<quint8>()) {
        case TagNull: return std::monostate();
        case TagText: return text();
        case TagInt32: return number<qint32>();
        case TagInt64: return number<qint64>();
        case TagBool: {
            const quint8 b = number<quint8>();
            // A byte other than 0 or 1 is refused rather than read as true.
            if (b > 1)
                throw ProtocolError(QStringLiteral("A boolean value is neither 0 nor 1"));
            return b == 1;
        }
        case TagDouble: {
            const quint64 bits = number<quint64>();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case TagBytes: return bytes();
        default: throw ProtocolError(QStringLiteral("Unknown value type in a message"));
        }
    }
    bool atEnd() const { return m_pos == m_size; }

private:
    void need(quint64 n, const char *what) const
    {
        if (n > quint64(m_size - m_pos))
            throw ProtocolError(QStringLiteral("The message ends inside a %1").arg(QLatin1String(what)));
    }

    QByteArray m_in;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

} // namespace

QString responseName(const QString &operation)
{
    return operation + QStringLiteral("Response");
}

QString typeName(const Value &value)
{
    // The names follow the order of the tags above and are picked by the variant's index.
    static const char *const names[] = {"null", "text", "integer", "int64", "boolean", "double", "bytes"};
    return QLatin1String(names[value.index()]);
}

QByteArray encodeMessage(const Message &message)
{
    const QList<QByteArray> parts = encodeMessageParts(message);
    // A single part is returned as it is; several parts are joined into one buffer sized by
    // partsSize.
    if (parts.size() == 1)
        return parts.front();
    QByteArray out;
    out.reserve(partsSize(parts));
    for (const QByteArray &p : parts)
        out.append(p);
    return out;
}

qint64 partsSize(const QList<QByteArray> &parts)
{
    qint64 size = 0;
    for (const QByteArray &p : parts)
        size += p.size();
    return size;
}

QList<QByteArray> encodeMessageParts(const Message &message)
{
    // The count is written as u16, so a message with more than 65535 values cannot be encoded.
    if (message.values.size() > 0xFFFF)
        throw ProtocolError(QStringLiteral("Too many values in one message"));
    Writer w;
    w.number<quint8>(quint8(message.kind));
    w.number<quint32>(message.callId);
    w.text(message.service);
    w.text(message.name);
    w.number<quint16>(quint16(message.values.size()));
    for (const Value &v : message.values)
        w.value(v);
    return w.parts();
}

Message decodeMessage(QByteArray body)
{
    Reader r(std::move(body));
    Message m;
    const quint8 kind = r.number<quint8>();
    // Kinds outside the range from Request to Event are refused before the rest of the body is
    // read.
    if (kind < quint8(MessageKind::Request) || kind > quint8(MessageKind::Event))
        throw ProtocolError(QStringLiteral("Unknown message kind %1").arg(kind));
    m.kind = MessageKind(kind);
    m.callId = r.number<quint32>();
    m.service = r.text();
    m.name = r.text();
    const quint16 count = r.number<quint16>();
    m.values.reserve(count);
    for (quint16 i = 0; i < count; ++i)
        m.values.append(r.value());
    // Bytes left over after the declared number of values make the whole message invalid.
    if (!r.atEnd())
        throw ProtocolError(QStringLiteral("Unexpected bytes after the last value of a message"));
    // An exception carries exactly one text value, as exceptionMessage builds it.
    if (m.kind == MessageKind::Exception && (m.values.size() != 1 || !std::holds_alternative<QString>(m.values.front())))
        throw ProtocolError(QStringLiteral("An exception message carries exactly one text"));
    // An event needs call id 0 and a non-empty sink and event name, which eventMessage supplies.
    if (m.kind == MessageKind::Event && (m.callId != 0 || m.service.isEmpty() || m.name.isEmpty()))
        throw ProtocolError(QStringLiteral("An event names its sink and itself and belongs to no call"));
    return m;
}

Message exceptionMessage(quint32 callId, const QString &service, const QString &className, const QString &text)
{
    // The class name travels in the name field, and the text travels as the only value.
    return Message{MessageKind::Exception, callId, service, className, {text}};
}

Message eventMessage(const QString &sink, const QString &event, const ValueList &parameters)
{
    return Message{MessageKind::Event, 0, sink, event, parameters};
}

} // namespace kt::rpc
