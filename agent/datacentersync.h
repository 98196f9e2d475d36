#pragma once

#include "agent/agentdatabase.h"
#include "platform/rpc/channel.h"

#include <QDateTime>
#include <memory>

namespace kt::agent {

// The message server's periodic exchange with the company's data center,
// named by the first ss_company row: the server registers its address
// there, reports the company's information record when the center asks for
// it (the query in fm_server_sql number 1, sent as a JSON object) and mirrors
// the center's ss_main_web entries when the center's are newer than its own.
//
// One tick is one exchange. The channel to the center is kept between ticks
// and belongs to the thread that runs them; only the database steps take
// DbLock, so the calls to the center never hold up the message server's own
// work. A center that cannot be reached is tried again by the next tick.
class DataCenterSync {
public:
    // connectTimeoutMs: how long a connection to the center may take to open.
    DataCenterSync(AgentDatabase &database, int connectTimeoutMs);
    ~DataCenterSync();

    void tick();

private:
    struct Company;
    Company readCompany();
    rpc::Channel &channelTo(const QString &host, quint16 port);

    AgentDatabase &m_database;
    const int m_connectTimeoutMs;
    std::unique_ptr<rpc::Channel> m_channel;
};

} // namespace kt::agent
