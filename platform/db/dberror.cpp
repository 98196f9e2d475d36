#include "platform/db/dberror.h"

namespace kt::db {

namespace {

// Firebird status codes.
constexpr long kUpdateConflict = 335544451L;  // isc_update_conflict
constexpr long kDeadlock = 335544336L;        // isc_deadlock
constexpr long kLockConflict = 335544345L;    // isc_lock_conflict
// The attachment is gone: the server cannot be reached, stopped or cut the
// connection, or the engine shut the attachment down.
constexpr long kLostConnectionCodes[] = {
    335544721L, // isc_network_error
    335544722L, // isc_net_connect_err
    335544726L, // isc_net_read_err
    335544727L, // isc_net_write_err
    335544648L, // isc_conn_lost
    335544741L, // isc_lost_db_connection
    335544528L, // isc_shutdown
    335544856L, // isc_att_shutdown
    335544971L, // isc_net_server_shutdown
};

// ODBC states: serialization failure or deadlock, a lock not granted in time
// (PostgreSQL's lock_not_available, SQL Server's lock time-out).
bool isConflictState(const QString &state)
{
    return state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03")
           || state == QLatin1String("HYT00");
}

// Class 08 is "connection exception"; 57P0x is PostgreSQL shutting down or refusing.
bool isLostState(const QString &state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
           || state == QLatin1String("57P03");
}

} // namespace

bool DbError::hasCode(long code) const
{
    for (long c : m_codes)
        if (c == code)
            return true;
    return false;
}

bool DbError::isConflict() const
{
    return hasCode(kUpdateConflict) || hasCode(kDeadlock) || hasCode(kLockConflict) || isConflictState(m_sqlState);
}

bool DbError::isConnectionLost() const
{
    for (long code : kLostConnectionCodes)
        if (hasCode(code))
            return true;
    return isLostState(m_sqlState);
}

} // namespace kt::db
