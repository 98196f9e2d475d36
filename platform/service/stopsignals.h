#pragma once

#include <QObject>

class QSocketNotifier;

namespace kt::service {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the thread that
// created the object, so that a program can stop cleanly from its event loop;
// a second one ends the program at once (status 128 + the signal). Only one
// instance may exist at a time.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // Installs the handlers again, over those a library has put in their
    // place meanwhile (the database client library does so when it starts).
    void takeBack();

signals:
    void stopRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace kt::service
