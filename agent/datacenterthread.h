#pragma once

#include "agent/datacentersync.h"

#include <QThread>

namespace kt::agent {

// Runs a DataCenterSync tick every interval on a thread of its own, so that
// a data center slow to answer (or to connect) never holds up the calls and
// clean-ups of the message server. The first tick comes one interval after
// the start; destroying it waits for a tick under way.
class DataCenterThread {
public:
    DataCenterThread(AgentDatabase &database, int intervalSeconds, int connectTimeoutMs);
    ~DataCenterThread();

private:
    QThread m_thread;
};

} // namespace kt::agent
