#pragma once

#include "platform/db/connection.h"
#include "server/serverconfig.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kt::agent {

// The message server's statements on the presence table (me_active_employee)
// and the users (ss_user), and transactions of the main database for the
// exchange with the data center. One connection per database of this server, kept
// open and used only under DbLock; a connection that failed is opened again
// by the next statement. Values are always bound, never written into the SQL.
// Every member throws db::DbError when the database cannot be used.
class AgentDatabase {
public:
    explicit AgentDatabase(const server::ServerConfig &config);
    ~AgentDatabase();

    // The main database and the other databases configured for this server, once each.
    QStringList databases() const;

    // Whether the employee has a user in the main database.
    bool hasUser(qint32 employeeNumber);
    // The uids of the presence rows of those employees (of that enterprise when given).
    QStringList presentUids(const QString &database, const QList<qint32> &employees, std::optional<qint32> enterprise);
    // The uid of every presence row ("" for a row without one), once each.
    QStringList allPresentUids(const QString &database);
    // Deletes the presence rows with that uid ("": the rows without one); returns how many.
    qint64 deletePresence(const QString &database, const QString &uid);

    // Runs the work in one transaction of the main database, committed when
    // the work returns (for the exchange with the data center).
    void inMainDatabase(bool readOnly, const std::function<void(db::Transaction &)> &work);

private:
    template <class Work> auto run(const QString &database, bool readOnly, Work work);
    db::Connection &connection(const QString &database);

    const server::ServerConfig &m_config;
    std::map<QString, std::unique_ptr<db::Connection>> m_connections;
};

} // namespace kt::agent
