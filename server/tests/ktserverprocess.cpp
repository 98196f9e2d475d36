/*
 * Runs a program of this build as a child process in a temporary folder, for end-to-end tests. The
 * constructor either copies a template database that ktdb builds once per test program, or keeps a
 * DatabaseServer such as one that postgresDatabase makes. start() picks a free loopback port,
 * writes server.ini and waits for the program to report that it listens; restart() reuses the
 * port. terminate() and kill9() end the process, log() joins its log files, and client() connects
 * a TDA_Rem to the port.
 */
#include "ktserverprocess.h"
#include "cmake/freeport.h"

#include "common/cipher/passwordcipher.h"
#include "platform/db/testsupport/postgresserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>

namespace kt::server::testing {

// KT_BINARY_DIR, when set, replaces the parent of the test binary's folder; cleanPath removes the
// "..".
QString program(const char *name)
{
    // Tests live in <build>/tests, programs in <build>/bin.
    const QString build = qEnvironmentVariable("KT_BINARY_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    return QDir::cleanPath(QDir(build).filePath(QStringLiteral("bin/") + QLatin1String(name)));
}

QString templateDatabase()
{
    // Both statics live until the program ends, and the lambda runs only on the first call. A
    // failed ktdb marks the current test as failed, yet the path is still returned.
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(QStringLiteral("template.fdb"));
        QProcess ktdb;
        ktdb.start(program("ktdb"), {QStringLiteral("create"), path});
        if (!ktdb.waitForFinished(120000) || ktdb.exitCode() != 0)
            ADD_FAILURE() << "ktdb failed: " << ktdb.readAllStandardError().toStdString();
        return path;
    }();
    return file;
}

std::optional<DatabaseServer> postgresDatabase(QString *why)
{
    db::testing::PostgresServer *server = db::testing::PostgresServer::shared(why);
    if (!server)
        return std::nullopt;
    // This counter and the process id give each database a distinct name, e.g. erp_4321_1 and then
    // erp_4321_2 for pid 4321.
    static int made = 0;
    DatabaseServer d;
    d.provider = QStringLiteral("PostgreSQL");
    d.host = server->host();
    d.port = server->port();
    d.database = QStringLiteral("erp_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    d.user = server->user();
    d.password = server->password();
    QProcess ktdb;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment; the URL on the command line carries only user,
    // host, port and name.
    env.insert(QStringLiteral("PGPASSWORD"), d.password);
    ktdb.setProcessEnvironment(env);
    ktdb.start(program("ktdb"), {QStringLiteral("create"), QStringLiteral("--dialect"), QStringLiteral("postgresql"),
                                 QStringLiteral("postgresql://%1@%2:%3/%4").arg(d.user, d.host).arg(d.port).arg(d.database)});
    if (!ktdb.waitForFinished(120000) || ktdb.exitCode() != 0) {
        *why = QStringLiteral("ktdb failed: ") + QString::fromUtf8(ktdb.readAllStandardError());
        return std::nullopt;
    }
    return d;
}

ServerProcess::ServerProcess(const QString &extraIni) : m_extraIni(extraIni)
{
    // erp.fdb is the DBName that writeIni's default [Connection] names.
    QFile::copy(templateDatabase(), databaseFile());
    QFile::setPermissions(databaseFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

ServerProcess::ServerProcess(const DatabaseServer &database, const QString &extraIni)
    : m_extraIni(extraIni)
    , m_database(database)
{}

ServerProcess::~ServerProcess()
{
    if (running())
        terminate();
}

void ServerProcess::setProgram(const QString &name, const QString &portKey)
{
    m_program = name;
    m_portKey = portKey;
}

void ServerProcess::addDatabase(const QString &name) const
{
    QFile::copy(templateDatabase(), path(name));
    QFile::setPermissions(path(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void ServerProcess::writeIni()
{
    QFile ini(path(QStringLiteral("server.ini")));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The five-argument arg fills %1 to %5, and the chained arg(port) then fills %6, the lowest
    // marker left. Without a DatabaseServer, the server uses erp.fdb as SYSDBA with an empty host.
    const QString connection =
        m_database ? QStringLiteral("[Connection]\r\nProvider=%5\r\nHost=%1\r\nPort=%6\r\nDBName=%2\r\nUserName=%3\r\nUserPasswd=%4\r\n")
                         .arg(m_database->host, m_database->database, m_database->user,
                              cipher::Encrypt(m_database->password, cipher::storedPasswordKey()), m_database->provider)
                         .arg(m_database->port)
                   : QStringLiteral("[Connection]\r\nProvider=Firebird\r\nHost=\r\nDBName=erp.fdb\r\nUserName=SYSDBA\r\n");
    // extraIni is written last, so it can add sections after [Server].
    ini.write((connection + QStringLiteral("[Server]\r\n%1=%2\r\nListenAddress=%3\r\n").arg(m_portKey).arg(m_port).arg(m_listenAddress)).toUtf8()
              + m_extraIni.toUtf8());
}

bool ServerProcess::start()
{
    return launch(true);
}

bool ServerProcess::restart()
{
    // Fails without launching when no earlier start() has set a port.
    return m_port != 0 && launch(false);
}

bool ServerProcess::launch(bool onAFreePort)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (onAFreePort)
            m_port = kt::testing::freeLoopbackPort();
        writeIni();
        m_process = std::make_unique<QProcess>();
        // Merged channels let an error printed on stderr show up in the output that is checked and
        // kept as the failure.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(program(m_program.toUtf8().constData()), {QStringLiteral("--config"), path(QStringLiteral("server.ini"))});
        QByteArray output;
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_process->state() != QProcess::NotRunning) {
            m_process->waitForReadyRead(100);
            output += m_process->readAll();
            // Output accumulates across reads, so the marker is found even when it arrives split
            // over two reads.
            if (output.contains("listening on port"))
                return true;
        }
        output += m_process->readAll();
        m_failure = QString::fromUtf8(output);
        m_process->kill();
        m_process->waitForFinished(5000);
        // A retry happens only on a fresh port, and only when the output says the port is in use.
        // Any other failure, or a restart on the old port, ends at once.
        if (!onAFreePort || !m_failure.contains(QLatin1String("in use"))) // only a port taken meanwhile is worth another try
            break;
    }
    return false;
}

bool ServerProcess::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 ServerProcess::pid() const
{
    return m_process ? m_process->processId() : 0;
}

int ServerProcess::terminate()
{
    if (!running())
        return -1;
    ::kill(pid_t(pid()), SIGTERM);
    // After 30 seconds without an exit the process is killed and -1 is returned; an exit by a
    // signal also gives -1.
    if (!m_process->waitForFinished(30000)) {
        ::kill(pid_t(pid()), SIGKILL);
        m_process->waitForFinished(5000);
        return -1;
    }
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

void ServerProcess::kill9()
{
    if (!running())
        return;
    ::kill(pid_t(pid()), SIGKILL);
    m_process->waitForFinished(10000);
}

QString ServerProcess::log() const
{
    QString text;
    // Sorted by name, so the monthly files join in date order.
    for (const QString &name : QDir(folder()).entryList({QStringLiteral("server_info_*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(path(name));
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}

std::unique_ptr<data::TDA_Rem> ServerProcess::client(const QString &serverName) const
{
    auto da = std::make_unique<data::TDA_Rem>();
    da->sHost = QStringLiteral("127.0.0.1");
    da->sPort = QString::number(m_port);
    da->sServerName = serverName;
    // A failed connection fails the test, but the unconnected object is still returned.
    EXPECT_TRUE(da->Connect()) << "cannot connect to the server on port " << m_port;
    return da;
}

} // namespace kt::server::testing
