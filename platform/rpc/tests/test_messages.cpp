/*
 * Tests the message codec and the framing. encodeMessage/decodeMessage must round-trip every value
 * type and refuse malformed bodies with ProtocolError. FrameReader must rebuild frames from any
 * split of the byte stream, and refuse a foreign or oversized header as soon as the header is
 * seen.
 */
#include "platform/rpc/tests/rawclient.h"
#include "platform/rpc/message.h"
#include "platform/rpc/rpcerror.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace kt::rpc;
using kt::rpc::testing::frameHeader;


TEST(Messages, EveryValueTypeComesBackAsItWas)
{
    // Covers null, non-ASCII and empty text, a negative int32, the int64 2^40, both booleans, a
    // double, bytes with embedded zeros, and empty bytes.
    const Message m{MessageKind::Response, 77, QStringLiteral("服务"), QStringLiteral("OpResponse"),
                    {std::monostate(), QStringLiteral("文本 text"), QString(), qint32(-5), qint64(1) << 40, true, false, 45000.25,
                     QByteArray("\0\1\2", 3), QByteArray()}};
    const Message back = decodeMessage(encodeMessage(m));
    EXPECT_EQ(back.kind, m.kind);
    EXPECT_EQ(back.callId, m.callId);
    EXPECT_EQ(back.service, m.service);
    EXPECT_EQ(back.name, m.name);
    ASSERT_EQ(back.values.size(), m.values.size());
    for (qsizetype i = 0; i < m.values.size(); ++i)
        EXPECT_EQ(back.values.at(i), m.values.at(i)) << "value " << i << " (" << typeName(m.values.at(i)).toStdString() << ")";
}

TEST(Messages, MalformedBodiesAreRefused)
{
    const QByteArray good = encodeMessage(Message{MessageKind::Request, 1, QStringLiteral("S"), QStringLiteral("Op"),
                                                  {QStringLiteral("abc"), qint32(3)}});
    // A copy of good with one byte replaced, so each case differs from a valid body in a single
    // place.
    auto patched = [&](qsizetype at, char byte) {
        QByteArray b = good;
        b[at] = byte;
        return b;
    };
    // kind(1) id(4) "S"(4+1) "Op"(4+2) count(2) = 18; then the text value's tag at 18, its length at 19.
    const struct {
        const char *what;
        QByteArray body;
    } cases[] = {
        {"empty", QByteArray()},
        {"unknown kind", patched(0, 9)},
        {"cut inside the header", good.left(7)},
        {"cut inside a value", good.left(good.size() - 2)},
        {"text longer than the body", patched(19, char(0x7f))},
        {"unknown value tag", patched(18, 42)},
        {"bytes after the last value", good + QByteArray(1, 0)},
        {"boolean that is not 0 or 1",
         encodeMessage(Message{MessageKind::Request, 1, {}, {}, {true}}).replace(QByteArray("\x04\x01", 2), QByteArray("\x04\x07", 2))},
        {"exception without its text", encodeMessage(Message{MessageKind::Exception, 1, {}, QStringLiteral("E"), {}})},
        {"event that claims a call", encodeMessage(Message{MessageKind::Event, 1, QStringLiteral("S"), QStringLiteral("E"), {}})},
        {"event without a sink", encodeMessage(eventMessage(QString(), QStringLiteral("E"), {}))},
        {"event without a name", encodeMessage(eventMessage(QStringLiteral("S"), QString(), {}))},
    };
    for (const auto &c : cases)
        EXPECT_THROW(decodeMessage(c.body), ProtocolError) << c.what;
    // The unpatched body must still decode, so the failures above come from the patches alone.
    EXPECT_NO_THROW(decodeMessage(good));
    const Message event = decodeMessage(encodeMessage(eventMessage(QStringLiteral("ChatEvents"), QStringLiteral("Said"), {qint32(7)})));
    EXPECT_EQ(event.kind, MessageKind::Event);
    EXPECT_EQ(event.service, QStringLiteral("ChatEvents"));
    EXPECT_EQ(event.name, QStringLiteral("Said"));
    EXPECT_EQ(event.values, ValueList{qint32(7)});
}

TEST(Frames, ArriveWholeHoweverTheBytesAreCut)
{
    // A body of 70000 bytes, one of 1 byte, and an empty one, so zero-length frames are checked
    // too.
    const QByteArray first = QByteArray(70000, 'a'), second("b"), third;
    const QByteArray stream = encodeFrame(first) + encodeFrame(second) + encodeFrame(third);
    // Pieces of 1, 7 and 4096 bytes and the whole stream: headers and bodies split at many
    // different offsets.
    for (qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), stream.size()}) {
        FrameReader reader;
        QList<QByteArray> bodies;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            reader.append(stream.mid(at, piece));
            // Drains every complete frame after each append, since one piece can finish several
            // frames.
            while (std::optional<QByteArray> b = reader.next())
                bodies << *b;
        }
        EXPECT_EQ(bodies, (QList<QByteArray>{first, second, third})) << "pieces of " << piece;
        EXPECT_FALSE(reader.hasPartialFrame());
    }
}

TEST(Frames, AForeignOrOversizedHeaderIsRefusedBeforeItsBody)
{
    // A limit of 100: a header announcing exactly 100 is accepted and waits for its body.
    FrameReader limited(100);
    EXPECT_NO_THROW(limited.append(frameHeader("KTR1", 100)));
    EXPECT_TRUE(limited.hasPartialFrame());

    FrameReader tooLarge(100);
    EXPECT_THROW(tooLarge.append(frameHeader("KTR1", 101)), ProtocolError) << "refused as soon as the size is known";

    FrameReader atTheLimit;
    // Without an explicit limit, kMaxMessageSize applies.
    EXPECT_THROW(atTheLimit.append(frameHeader("KTR1", quint32(kMaxMessageSize + 1))), ProtocolError);

    FrameReader foreign;
    EXPECT_THROW(foreign.append(QByteArray("GET / HTTP/1.1\r\n")), ProtocolError);

    FrameReader shortHeader;
    // Three bytes do not make a whole header; they are kept and no frame is produced.
    EXPECT_NO_THROW(shortHeader.append(QByteArray("KTR")));
    EXPECT_FALSE(shortHeader.next().has_value());
}
