#pragma once

// A real KTServer process for end-to-end tests: its own folder with
// server.ini, a copy of a database built by ktdb, its logs and its file
// storage, on a free port of loopback (or of the address set). The test
// process never opens the database while the server runs (the embedded
// engine allows one process per file); it talks to it through TDA_Rem or
// the server's files.
// Several servers can share one database held by a Firebird server instead.

#include "client/data/tda_rem.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace kt::server::testing {

QString program(const char *name); // a program of this build

// A database of the system, built once per test program with ktdb.
QString templateDatabase();

// A database on a database server, as server.ini's [Connection] names it.
struct DatabaseServer {
    QString host;     // Firebird: "address/port"; PostgreSQL: the address
    QString database; // an alias or a path on that server, or the database's name
    QString user = QStringLiteral("SYSDBA");
    QString password; // stored encrypted in server.ini
    QString provider = QStringLiteral("Firebird");
    int port = 0; // PostgreSQL's port
};

// A new database of the system with the shipped documents on the test
// PostgreSQL server, built by ktdb; nothing (with the reason) when no server can run.
std::optional<DatabaseServer> postgresDatabase(QString *why);

class ServerProcess {
public:
    // extraIni is appended to server.ini (more sections or keys).
    explicit ServerProcess(const QString &extraIni = {});
    // No file of its own: the server works on that database.
    explicit ServerProcess(const DatabaseServer &database, const QString &extraIni = {});
    ~ServerProcess();

    // The program to run and the key of its port in [Server]; KTServer and
    // ServerPort unless set (before start()).
    void setProgram(const QString &name, const QString &portKey);
    // [Server] ListenAddress; loopback unless set (before start()).
    void setListenAddress(const QString &address) { m_listenAddress = address; }

    // Starts the server and waits until it listens; false (with its output in
    // failure()) otherwise. Can be called again after kill9() or terminate().
    bool start();
    // Starts it again on the port it had, where its clients reconnect (after
    // kill9() or terminate()).
    bool restart();
    QString failure() const { return m_failure; }
    // SIGTERM, then waits for the exit; returns the exit status.
    int terminate();
    void kill9();
    bool running() const;
    qint64 pid() const;
    quint16 port() const { return m_port; }

    QString folder() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString databaseFile() const { return path(QStringLiteral("erp.fdb")); }
    // Another copy of the database in the server's folder (for routing).
    void addDatabase(const QString &name) const;
    // Everything the server has logged so far.
    QString log() const;

    // A connected remote back-end (server name empty: the main database).
    std::unique_ptr<data::TDA_Rem> client(const QString &serverName = {}) const;

private:
    void writeIni();
    bool launch(bool onAFreePort);

    QTemporaryDir m_dir;
    QString m_extraIni;
    QString m_program = QStringLiteral("KTServer");
    QString m_portKey = QStringLiteral("ServerPort");
    QString m_listenAddress = QStringLiteral("127.0.0.1");
    std::optional<DatabaseServer> m_database;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    QString m_failure;
};

} // namespace kt::server::testing
