#pragma once

// A PostgreSQL server of its own for tests: the installed server binaries
// (Debian's postgresql package) run on a free loopback port with a fresh
// cluster in a temporary folder — initdb, then the postmaster in the
// foreground as a child of the test, stopped by its pid. When the test runs
// as root the cluster belongs to the "postgres" account, which PostgreSQL
// insists on. Sign-in is by password (scram-sha-256) over TCP only.

#include "platform/db/connectionparams.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace kt::db::testing {

class PostgresServer {
public:
    // The server binaries' folder (the newest installed version); empty when there is none.
    static QString binaries();
    // The one server of this test process, started on first use and stopped
    // when the process ends; nullptr (with the reason) when it cannot run.
    static PostgresServer *shared(QString *why = nullptr);

    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // initdb and start; false with the reason in failure().
    bool start();
    // SIGTERM (a fast shutdown), then SIGKILL after ten seconds; true when it ended by itself.
    bool stop();
    bool running() const;
    qint64 pid() const;
    QString failure() const { return m_failure; }

    quint16 port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString user() const { return QStringLiteral("kt"); }
    QString password() const { return m_password; }

    // Parameters for one of its databases.
    ConnectionParams params(const QString &database) const;
    // Creates an empty UTF8 database of a new name and returns its parameters.
    ConnectionParams createDatabase(const QString &prefix = QStringLiteral("test"));

private:
    bool run(const QString &program, const QStringList &arguments, QString *output);
    void setUpProcess(QProcess &process) const;

    QTemporaryDir m_dir;
    QString m_password;
    quint16 m_port = 0;
    int m_databases = 0;
    std::unique_ptr<QProcess> m_process;
    QString m_failure;
    unsigned m_uid = 0, m_gid = 0; // the account the cluster runs as when the test is root
};

} // namespace kt::db::testing
