#pragma once

#include "client/data/tda_sql2000.h"

namespace kt::data {

// A PostgreSQL database reached directly (a connection.ini section of
// ConnectType 1 with Provider=PostgreSQL): the SQL Server back-end's rules,
// with the metadata's SQL rewritten for PostgreSQL.
class TDA_PostgreSql : public TDA_SQL2000 {
public:
    // Host, port, database and sign-in from connection parameters.
    void setConnection(const db::ConnectionParams &params);

    int sqlDialect() const override;
    db::ConnectionParams connectionParams() const override;

protected:
    QString serverTimeQuery() const override;
};

} // namespace kt::data
