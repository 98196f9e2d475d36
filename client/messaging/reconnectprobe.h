#pragma once

// Finding the message server again: while the main window is not connected
// to it, its port is tried every interval from a worker thread (a connection
// that is closed at once); when it answers, the main window signs in again
// on the UI thread.

#include <QObject>
#include <QString>

class QThread;
class QTimer;

namespace kt::messaging {

class ReconnectProbe : public QObject {
    Q_OBJECT
public:
    // Between two tries; tests shorten it.
    static inline int intervalMs = 10000;
    static constexpr int kConnectTimeoutMs = 5000;

    explicit ReconnectProbe(QObject *parent = nullptr);
    ~ReconnectProbe() override; // waits for a try under way

    // True when something listens on host:port (within kConnectTimeoutMs).
    static bool answers(const QString &host, quint16 port);

private:
    void tick();
    void tried(bool answered);

    QTimer *m_timer;
    QThread *m_worker = nullptr;
};

} // namespace kt::messaging
