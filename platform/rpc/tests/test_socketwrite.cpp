#include "platform/rpc/socketwrite.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

using kt::rpc::writeFrame;

namespace {

// A connected pair on loopback whose sending side has a small kernel buffer,
// so that the kernel takes only part of a large frame at once.
struct SocketPair {
    QTcpServer listener;
    QTcpSocket sender;
    QTcpSocket *receiver = nullptr;

    SocketPair()
    {
        listener.listen(QHostAddress::LocalHost);
        sender.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        sender.waitForConnected(5000);
        listener.waitForNewConnection(5000);
        receiver = listener.nextPendingConnection();
        const int small = 4096;
        ::setsockopt(int(sender.socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    }

    // Everything up to size read on another thread straight from the
    // descriptor, while this one lets the sender empty its buffer.
    QByteArray receive(qsizetype size)
    {
        QByteArray got;
        std::thread reader([&, fd = int(receiver->socketDescriptor())] {
            char chunk[65536];
            pollfd readable{fd, POLLIN, 0};
            while (got.size() < size && ::poll(&readable, 1, 5000) > 0) { // the socket does not block
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    return;
                if (n > 0)
                    got.append(chunk, n);
            }
        });
        while (sender.bytesToWrite() > 0 && sender.waitForBytesWritten(5000)) {
        }
        reader.join();
        return got;
    }
};

QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 97);
    return bytes;
}

} // namespace

// Frames small enough to go at once and large enough to be split between the
// kernel and the socket's buffer, one after another: the bytes arrive whole
// and in order.
TEST(SocketWrite, FramesArriveWholeAndInOrderWhetherTheKernelTakesAllOrPart)
{
    SocketPair pair;
    ASSERT_NE(pair.receiver, nullptr);
    const QList<QByteArray> small{pattern(8, 'a'), pattern(31, 'b')};
    const QList<QByteArray> large{pattern(8, 'c'), QByteArray(), pattern(1 << 20, 'd'), pattern(5, 'e')};
    const QList<QByteArray> behind{pattern(8, 'f'), pattern(200, 'g')};
    writeFrame(pair.sender, small);
    EXPECT_EQ(pair.sender.bytesToWrite(), 0) << "a small frame goes to the kernel at once";
    writeFrame(pair.sender, large);
    EXPECT_GT(pair.sender.bytesToWrite(), 0) << "the kernel took part of a large one, the socket holds the rest";
    writeFrame(pair.sender, behind); // queued behind that rest
    const QByteArray expected = small.join() + large.join() + behind.join();
    const QByteArray got = pair.receive(expected.size());
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}
