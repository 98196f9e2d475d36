#pragma once

#include <QString>
#include <optional>

namespace kt::db {

// The database engines a connection can speak to: Firebird through its own
// client library, the others through ODBC.
enum class Engine { Firebird, PostgreSql, SqlServer };

// Where a database is and who signs in to it. For Firebird an empty host
// opens the file with the embedded engine in this process and a host reaches
// the Firebird server over TCP; PostgreSQL and SQL Server always have a host
// (SQL Server's may name an instance: "host\\instance").
struct ConnectionParams {
    Engine engine = Engine::Firebird;
    QString host;
    int port = 0; // 0: the engine's default port
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    // SQL Server: sign in with the account of the operating system instead of user and password.
    bool integratedSecurity = false;

    bool isEmbedded() const { return engine == Engine::Firebird && host.trimmed().isEmpty(); }
    // The attachment string Firebird's client library expects: "file", "host:file" or "host/port:file".
    QString attachString() const;
    // A key that tells apart connections that cannot be shared.
    QString poolKey() const;
};

// Reads a database address as administrators type it: a Firebird file path,
// "host:path" or "host/port:path" for a Firebird server, or
// "postgresql://user:password@host:port/database". Empty when it is none of them.
std::optional<ConnectionParams> parseDatabaseAddress(const QString &address);

QString engineName(Engine engine);

// The database as an administrator reads it, without the password:
// "postgresql://user@host:port/name", "host:path" or the file.
QString displayAddress(const ConnectionParams &params);

} // namespace kt::db
