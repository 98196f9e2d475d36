#include "platform/rpc/frame.h"
#include "platform/rpc/rpcerror.h"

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
    if (m_expectedBody >= 0 || m_buffer.size() - m_pos < kFrameHeaderSize)
        return;
    const char *header = m_buffer.constData() + m_pos;
    if (memcmp(header, kMagic, sizeof kMagic) != 0)
        throw ProtocolError(QStringLiteral("The peer does not speak this protocol"));
    const quint32 size = qFromLittleEndian<quint32>(header + sizeof kMagic);
    if (qint64(size) > m_maxBodySize)
        throw ProtocolError(QStringLiteral("A message of %1 bytes exceeds the limit of %2 bytes").arg(size).arg(m_maxBodySize));
    m_expectedBody = size;
}

std::optional<QByteArray> FrameReader::next()
{
    checkHeader();
    if (m_expectedBody < 0 || m_buffer.size() - m_pos - kFrameHeaderSize < m_expectedBody)
        return std::nullopt;
    QByteArray body = m_buffer.mid(m_pos + kFrameHeaderSize, qsizetype(m_expectedBody));
    m_pos += kFrameHeaderSize + qsizetype(m_expectedBody);
    m_expectedBody = -1;
    // Drop what has been handed out once it is worth the copy.
    if (m_pos >= (1 << 20) || m_pos == m_buffer.size()) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    checkHeader();
    return body;
}

void FrameReader::clear()
{
    m_buffer.clear();
    m_pos = 0;
    m_expectedBody = -1;
}

} // namespace kt::rpc
