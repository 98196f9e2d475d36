#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

class QIODevice;

// One message travels as one frame: the four bytes "KTR1", the body's size
// as u32 little-endian, then the body. A size above the receiver's limit is
// refused as soon as the header has arrived, before any of the body is kept.
namespace kt::rpc {

// The largest message either side accepts unless told otherwise (100 MiB).
inline constexpr qint64 kMaxMessageSize = 104857600;
inline constexpr qsizetype kFrameHeaderSize = 8;

struct Message;

QByteArray encodeFrame(const QByteArray &body);
// The frame of a message as parts to write one after the other (see
// encodeMessageParts); throws ProtocolError when the message is larger than maxBodySize.
QList<QByteArray> frameParts(const Message &message, qint64 maxBodySize);

// Collects the bytes of a stream and cuts them into frame bodies.
class FrameReader {
public:
    explicit FrameReader(qint64 maxBodySize = kMaxMessageSize) : m_maxBodySize(maxBodySize) {}

    void setMaxBodySize(qint64 size) { m_maxBodySize = size; }
    // Throws ProtocolError when the stream is not ours or announces a body
    // beyond the limit; the stream cannot be trusted after that.
    void append(const QByteArray &bytes);
    // Reads what the device has (at most `limit` bytes) straight into the
    // frame being collected; same errors as append().
    void readFrom(QIODevice &device, qint64 limit);
    // The next complete body, if one has arrived. A frame that fills the
    // whole buffer is handed over without copying its body.
    std::optional<QByteArray> next();
    // Bytes of an unfinished frame are waiting.
    bool hasPartialFrame() const { return m_buffer.size() > m_pos; }
    void clear();

private:
    void checkHeader();

    qint64 m_maxBodySize;
    QByteArray m_buffer;
    qsizetype m_pos = 0;           // start of the first frame not yet returned
    qint64 m_expectedBody = -1;    // its body size once the header is known
};

} // namespace kt::rpc
