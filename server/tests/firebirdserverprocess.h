#pragma once

// A Firebird server of its own for end-to-end tests with several processes
// on one database: the installed server binary run in the foreground as the
// test's user, on a free loopback port, with a private configuration root
// (FIREBIRD) and lock folder (FIREBIRD_LOCK). The database is a copy of a
// file made by ktdb, reached through an alias whose security database is
// the database itself, so no security database of the system is read or
// written. SYSDBA is created in it with the embedded engine before the
// server starts.

#include <QProcess>
#include <QVariantList>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace kt::db {
class Connection;
}

namespace kt::server::testing {

class FirebirdServerProcess {
public:
    // The installation whose binaries and plugins the private root links to.
    static QString installation();
    static QString serverProgram();
    // False (with the reason) when this machine lacks the server or its tools.
    static bool available(QString *why);

    // sourceDatabase is copied under the alias; password becomes SYSDBA's.
    FirebirdServerProcess(const QString &alias, const QString &sourceDatabase, const QString &password);
    ~FirebirdServerProcess();

    // Another copy of sourceDatabase on the server, under its own alias
    // (signed in to through the first alias's users); before start().
    void addDatabase(const QString &alias, const QString &sourceDatabase);

    // Creates SYSDBA, starts the server and waits until its port accepts
    // connections; false (with the reason in failure()) otherwise.
    bool start();
    // SIGTERM, then SIGKILL when it has not ended within seconds; true when
    // it ended by itself.
    bool stop();
    bool running() const;
    qint64 pid() const;
    QString failure() const { return m_failure; }

    quint16 port() const { return m_port; }
    // The host as the client library and the programs' settings write it.
    QString host() const;
    QString alias() const { return m_alias; }
    QString user() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return m_password; }
    QString databaseFile() const { return m_dir.filePath(QStringLiteral("database.fdb")); }

    // A connection as SYSDBA to one of its databases, by alias; throws when it cannot be opened.
    std::unique_ptr<db::Connection> connect(const QString &alias) const;
    // One statement in a transaction of its own, values bound.
    void execute(const QString &alias, const QString &sql, const QVariantList &values = {}) const;

private:
    bool prepareRoot();
    bool createAdministrator();
    void writeFirebirdConf();
    QProcessEnvironment environment() const;

    QTemporaryDir m_dir;
    QString m_alias;
    QStringList m_otherAliases;
    QString m_password;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    QString m_failure;
};

} // namespace kt::server::testing
