#pragma once

// A remote-call server running in its own thread's event loop, so that a
// test thread can make blocking calls to it. The test program needs a
// QCoreApplication (the QT_CORE test main).

#include "platform/rpc/server.h"

#include <QThread>
#include <atomic>
#include <mutex>

namespace kt::rpc::testing {

class ServerThread {
public:
    explicit ServerThread(QList<std::shared_ptr<Service>> services, ServerOptions options = {})
    {
        // On loopback unless the test names an address.
        if (options.address == QHostAddress(QHostAddress::Any))
            options.address = QHostAddress::LocalHost;
        m_anchor.moveToThread(&m_thread); // queued calls on the anchor run in the server's thread
        m_thread.start();
        onServerThread([&] {
            m_server = new Server(options);
            for (const auto &service : services)
                m_server->addService(service);
            QObject::connect(m_server, &Server::refused, m_server, [this](const QString &, const QString &reason) {
                std::lock_guard lock(m_refusedMutex);
                m_refused << reason;
            });
            QObject::connect(m_server, &Server::stopped, m_server, [this] { m_stopped = true; });
            m_listening = m_server->listen(&m_error);
            m_port = m_server->port();
        });
    }
    ~ServerThread()
    {
        onServerThread([&] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }

    bool listening() const { return m_listening; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    void stop()
    {
        onServerThread([&] { m_server->stop(); });
    }
    bool stopped() const { return m_stopped; }
    QStringList refused()
    {
        std::lock_guard lock(m_refusedMutex);
        return m_refused;
    }
    // Set before listening, kept until the thread ends; its members that are
    // not thread-safe are used through onServerThread().
    Server &server() const { return *m_server; }
    template <class F> void onServerThread(F f) { QMetaObject::invokeMethod(&m_anchor, f, Qt::BlockingQueuedConnection); }

private:

    QThread m_thread;
    QObject m_anchor;
    Server *m_server = nullptr;
    bool m_listening = false;
    QString m_error;
    quint16 m_port = 0;
    std::atomic<bool> m_stopped{false};
    std::mutex m_refusedMutex;
    QStringList m_refused;
};

} // namespace kt::rpc::testing
