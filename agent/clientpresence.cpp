/*
 * Keeps the presence rows in step with the live sessions. forgetClient clears one departed client,
 * and removeStalePresence sweeps rows whose uid has no session. Both walk every configured
 * database in turn. A DbError in one database is logged without stopping the others.
 */
#include "agent/clientpresence.h"
#include "common/contracts/ktagentlibrary.h"
#include "platform/db/dberror.h"
#include "server/serverlog.h"

#include <QSet>

namespace kt::agent {

namespace {

void logDatabaseError(const QString &database, const db::DbError &error)
{
    server::WriteServerLog(QStringLiteral(" ServerAgent: 数据库 %1 出错：%2").arg(database, error.message()));
}

} // namespace

void forgetClient(const AgentState &state, const QString &clientId)
{
    for (const QString &database : state.database.databases()) {
        try {
            // A client's id is the uid of its presence rows, so deleting by it clears that client
            // in each database.
            state.database.deletePresence(database, clientId);
        } catch (const db::DbError &e) {
            logDatabaseError(database, e);
        }
    }
    // Only a client that still has a session is announced as leaving, under the nick stored at
    // login.
    if (const std::optional<QVariantHash> session = state.sessions.find(clientId)) {
        rpc::EventWriter writer = state.events.writer(rpc::CallContext{QString(), clientId});
        writer.setExcludeSender(false);
        contracts::ChatEventsWriter(writer).UserLogout(session->value(kNickValue).toString());
    }
    // Destroyed last, after the nick has been read from it.
    state.sessions.destroy(clientId);
}

int removeStalePresence(const AgentState &state)
{
    int removed = 0;
    for (const QString &database : state.database.databases()) {
        try {
            const QStringList uids = state.database.allPresentUids(database);
            // The live session ids are read again for each database and put into a set for the
            // lookups below.
            const QStringList live = state.sessions.sessionIds();
            const QSet<QString> sessions(live.cbegin(), live.cend());
            for (const QString &uid : uids) {
                // Rows with a null or blank uid come back as "" and are never kept.
                // deletePresence("") then removes all of them at once.
                if (!uid.isEmpty() && sessions.contains(uid))
                    continue;
                state.database.deletePresence(database, uid);
                server::WriteServerLog(QStringLiteral(" ServerAgent: 定期检查：数据库 ") + database + QStringLiteral("与在线数不一致")
                                       + QStringLiteral("  delete uid='") + uid + QStringLiteral("'"));
                // Counts uids, not rows: one uid may delete several rows.
                ++removed;
            }
        } catch (const db::DbError &e) {
            logDatabaseError(database, e);
        }
    }
    return removed;
}

} // namespace kt::agent
