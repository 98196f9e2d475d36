/*
 * A test helper that runs a Listener on a private QThread and, for each accepted client, opens a
 * QSslSocket to the given address and port and copies bytes both ways. onRelayThread blocks the
 * caller until its lambda has run there, so port() is valid once the constructor returns. port()
 * stays 0 if TLS setup or listening failed.
 */
#pragma once

// Someone in the middle: accepts TLS connections with a certificate of its
// own and passes every byte on, both ways, to a server over TLS of its own
// (trusting whatever certificate the server shows).

#include "platform/rpc/listener.h"

#include <QSslSocket>
#include <QThread>

namespace kt::rpc::testing {

class TlsRelay {
public:
    TlsRelay(const ServerTlsOptions &certificate, const QHostAddress &address, quint16 serverPort)
    {
        m_anchor.moveToThread(&m_thread);
        m_thread.start();
        onRelayThread([&] {
            m_listener = new Listener(nullptr);
            QString error;
            if (!m_listener->loadTls(certificate, &error) || !m_listener->listen(address))
                return;
            m_port = m_listener->serverPort();
            // The listener is the slot's context, so the slot runs on the relay thread. The loop
            // drains every pending socket because one signal may stand for several connections.
            QObject::connect(m_listener, &QTcpServer::newConnection, m_listener, [this, address, serverPort] {
                while (QTcpSocket *client = m_listener->nextPendingConnection())
                    relay(client, address, serverPort);
            });
        });
    }
    ~TlsRelay()
    {
        // The listener is deleted on its own thread before that thread stops. Accepted sockets are
        // children of the QTcpServer and are deleted with it.
        onRelayThread([&] { delete m_listener; });
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }

private:
    void relay(QTcpSocket *client, const QHostAddress &address, quint16 serverPort)
    {
        auto *server = new QSslSocket(client);
        server->setPeerVerifyMode(QSslSocket::VerifyNone);
        const auto pass = [](QTcpSocket *from, QTcpSocket *to) { to->write(from->readAll()); };
        QObject::connect(client, &QIODevice::readyRead, server, [=] { pass(client, server); });
        QObject::connect(server, &QIODevice::readyRead, client, [=] { pass(server, client); });
        QObject::connect(server, &QAbstractSocket::disconnected, client, &QAbstractSocket::disconnectFromHost);
        QObject::connect(client, &QAbstractSocket::disconnected, client, &QObject::deleteLater);
        server->connectToHostEncrypted(address.toString(), serverPort);
    }
    template <class F> void onRelayThread(F f) { QMetaObject::invokeMethod(&m_anchor, f, Qt::BlockingQueuedConnection); }

    QThread m_thread;
    QObject m_anchor;
    Listener *m_listener = nullptr;
    quint16 m_port = 0;
};

} // namespace kt::rpc::testing
