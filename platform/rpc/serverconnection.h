#pragma once

#include "platform/rpc/frame.h"
#include "platform/rpc/service.h"

#include <QObject>
#include <deque>

class QTcpSocket;

namespace kt::rpc {

class Server;

// One accepted client on the server's thread: cuts its bytes into frames,
// hands them to the server one call at a time and writes the answers back.
// While a call runs at most one further request is kept; beyond that the
// socket is not read, so that a client cannot make the server hold more than
// a couple of messages for it. Events are written between the answers.
class ServerConnection : public QObject {
public:
    ServerConnection(Server &server, quint64 id, const QString &clientId, QTcpSocket *socket);
    void start(); // reads what has arrived already

    quint64 id() const { return m_id; }
    const CallContext &context() const { return m_context; }

    void answer(const QList<QByteArray> &frame, bool closeAfter);
    void send(const QList<QList<QByteArray>> &frames); // events, in this order
    void abort(); // at once, dropping what is not sent
    void stopReading();  // no new calls start; the running one is still answered
    void close();        // after what is written has been sent

private:
    void readMore();
    void startNext();
    void refuse(const QString &reason);
    void write(const QList<QByteArray> &frame);
    void reportUnsent();

    Server &m_server;
    quint64 m_id;
    QTcpSocket *m_socket;
    CallContext m_context;
    FrameReader m_reader;
    std::deque<QByteArray> m_waiting;
    bool m_busy = false;
    bool m_reading = true;
    quint64 m_requests = 0; // whole requests read so far
};

} // namespace kt::rpc
