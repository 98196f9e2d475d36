#pragma once

#include "platform/service/stopsignals.h"

#include <QObject>

namespace kt::shell {

// The system asks the client to end (SIGTERM, SIGINT or SIGHUP: a kill, the
// end of the desktop session, a shutdown). The client closes as on a normal
// quit, without questions: the sign-in dialog or the main window closes,
// documents with unsaved changes stay as they were last stored, the message
// server hears the sign-out and the connections are released. Should a call
// block the way out, the program still ends a moment later; a second signal
// ends it at once.
class ClientStopper : public QObject {
    Q_OBJECT
public:
    explicit ClientStopper(QObject *parent = nullptr);
    ~ClientStopper() override;

    // The only stopper of the process, if there is one.
    static ClientStopper *instance();
    // After the first connection: the database library has started and put
    // its own handlers in place, which would shut the engine down under the
    // program; the signals are the program's again.
    void takeBackSignals() { m_signals.takeBack(); }

    // How long the orderly way out may take before the program simply ends.
    // After a stop signal the embedded engine, detaching the last attachment,
    // can spin on its monitoring file long after it has written and closed
    // the database file; that part is cut short.
    static inline int graceMs = 2000;

private:
    void stop();

    service::StopSignals m_signals;
};

} // namespace kt::shell
