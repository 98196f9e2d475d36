/*
 * Builds and parses the length-prefixed frames that carry messages. The encoders put the magic and
 * the little-endian body size in front of a body. FrameReader accumulates stream bytes, checks
 * each header as soon as its eight bytes are there, and hands out complete bodies in order. m_pos
 * marks the first frame not yet handed out, and m_expectedBody holds its size once the header is
 * accepted, or -1 before that.
 */
#include "platform/rpc/frame.h"
#include "platform/rpc/message.h"
#include "platform/rpc/rpcerror.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace kt::rpc {

namespace {
constexpr char kMagic[4] = {'K', 'T', 'R', '1'};
}

QByteArray encodeFrame(const QByteArray &body)
{
    QByteArray frame;
    frame.reserve(kFrameHeaderSize + body.size());
    frame.append(kMagic, sizeof kMagic);
    const quint32 size = qToLittleEndian(quint32(body.size()));
    frame.append(reinterpret_cast<const char *>(&size), sizeof size);
    frame.append(body);
    return frame;
}

QList<QByteArray> frameParts(const Message &message, qint64 maxBodySize)
{
    QList<QByteArray> parts = encodeMessageParts(message);
    const qint64 size = partsSize(parts);
    if (size > maxBodySize)
        throw ProtocolError(QStringLiteral("A message of %1 bytes exceeds the limit of %2 bytes").arg(size).arg(maxBodySize));
    QByteArray header(kMagic, sizeof kMagic);
    const quint32 le = qToLittleEndian(quint32(size));
    header.append(reinterpret_cast<const char *>(&le), sizeof le);
    // The header goes in front of the first part, so writing the parts in order yields exactly one
    // frame.
    parts.front().prepend(header);
    return parts;
}

void FrameReader::readFrom(QIODevice &device, qint64 limit)
{
    // Once everything buffered has been handed out, the buffer restarts empty instead of growing
    // behind m_pos.
    if (m_pos > 0 && m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    for (qint64 total = 0; total < limit;) {
        // Each pass asks for what the device has, up to the rest of the limit; the buffer grows by
        // that much and is then trimmed to what the read actually returned.
        const qint64 wanted = qMin(device.bytesAvailable(), limit - total);
        if (wanted <= 0)
            break;
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + qsizetype(wanted));
        const qint64 got = qMax<qint64>(0, device.read(m_buffer.data() + old, wanted));
        m_buffer.resize(old + qsizetype(got));
        total += got;
        // The header is checked after each read, so a foreign or oversized frame throws before
        // more of its body is read.
        checkHeader();
        if (got == 0)
            break;
    }
}

void FrameReader::append(const QByteArray &bytes)
{
    if (m_pos > 0 && m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    m_buffer.append(bytes);
    checkHeader();
}

void FrameReader::checkHeader()
{
    // There is nothing to check while a header is already accepted or fewer than eight bytes
    // follow m_pos.
    if (m_expectedBody >= 0 || m_buffer.size() - m_pos < kFrameHeaderSize)
        return;
    const char *header = m_buffer.constData() + m_pos;
    if (memcmp(header, kMagic, sizeof kMagic) != 0)
        throw ProtocolError(QStringLiteral("The peer does not speak this protocol"));
    const quint32 size = qFromLittleEndian<quint32>(header + sizeof kMagic);
    if (qint64(size) > m_maxBodySize)
        throw ProtocolError(QStringLiteral("A message of %1 bytes exceeds the limit of %2 bytes").arg(size).arg(m_maxBodySize));
    m_expectedBody = size;
    // Room for the frame at once when it is small; a large one gets room as
    // its bytes arrive, so that a header alone (eight bytes announcing a
    // hundred megabytes) never makes the reader hold more than this.
    constexpr qsizetype kRoomAhead = 1 << 20;
    m_buffer.reserve(m_pos + kFrameHeaderSize + qMin(qsizetype(size), kRoomAhead));
}

std::optional<QByteArray> FrameReader::next()
{
    checkHeader();
    // Waits until the whole current frame, eight plus m_expectedBody bytes past m_pos, is
    // buffered.
    if (m_expectedBody < 0 || m_buffer.size() - m_pos - kFrameHeaderSize < m_expectedBody)
        return std::nullopt;
    const qsizetype end = m_pos + kFrameHeaderSize + qsizetype(m_expectedBody);
    QByteArray body;
    if (m_pos == 0 && end == m_buffer.size()) {
        body = std::move(m_buffer); // dropping the header moves a pointer, not the data
        body.remove(0, kFrameHeaderSize);
        m_buffer = QByteArray();
        m_pos = 0;
        m_expectedBody = -1;
        return body;
    }
    // Otherwise the body is cut out and m_pos moves past the frame. For example, with bodies of 10
    // and 20 bytes buffered, the first call returns bytes 8 to 17 and m_pos becomes 18.
    body = m_buffer.mid(m_pos + kFrameHeaderSize, qsizetype(m_expectedBody));
    m_pos = end;
    m_expectedBody = -1;
    // Drop what has been handed out once it is worth the copy.
    if (m_pos >= (1 << 20) || m_pos == m_buffer.size()) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    // The following frame's header may already be buffered, so it is checked now rather than on
    // the next read.
    checkHeader();
    return body;
}

void FrameReader::clear()
{
    // m_expectedBody is reset too, so the next bytes are read as a fresh header.
    m_buffer.clear();
    m_pos = 0;
    m_expectedBody = -1;
}

} // namespace kt::rpc
