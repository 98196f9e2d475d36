#pragma once

#include <QObject>

class QSocketNotifier;

namespace kt::service {

// Turns SIGTERM and SIGINT into a Qt signal on the thread that created the
// object, so that a service can stop cleanly from its event loop. Only one
// instance may exist at a time.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace kt::service
