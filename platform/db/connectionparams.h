#pragma once

#include <QString>

namespace kt::db {

// Where a Firebird database is and who signs in to it. An empty host opens
// the file with the embedded engine in this process; a host reaches the
// Firebird server over TCP.
struct ConnectionParams {
    QString host;
    int port = 0; // 0: the server's default port
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;

    bool isEmbedded() const { return host.trimmed().isEmpty(); }
    // The attachment string the client library expects: "file", "host:file" or "host/port:file".
    QString attachString() const;
    // A key that tells apart connections that cannot be shared.
    QString poolKey() const;
};

} // namespace kt::db
