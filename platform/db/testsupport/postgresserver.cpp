#include "platform/db/testsupport/postgresserver.h"
#include "cmake/freeport.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace kt::db::testing {

namespace {

QString randomPassword()
{
    QString text;
    for (int i = 0; i < 24; ++i)
        text += QChar(u'a' + QRandomGenerator::system()->bounded(26));
    return text + QStringLiteral(";X=1}"); // a connection string must keep these inside the value
}

} // namespace

QString PostgresServer::binaries()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/postgres")))
            return bin;
    }
    return {};
}

PostgresServer *PostgresServer::shared(QString *why)
{
    static std::unique_ptr<PostgresServer> server;
    static QString failure;
    if (!server && failure.isEmpty()) {
        auto candidate = std::make_unique<PostgresServer>();
        if (candidate->start())
            server = std::move(candidate);
        else
            failure = candidate->failure();
    }
    if (!server && why)
        *why = failure;
    return server.get();
}

PostgresServer::PostgresServer() : m_password(randomPassword()) {}

PostgresServer::~PostgresServer()
{
    stop();
}

void PostgresServer::setUpProcess(QProcess &process) const
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("PGDATA"));
    process.setProcessEnvironment(env);
    if (m_uid != 0) {
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        process.setChildProcessModifier([uid, gid] {
            // Only the child becomes the cluster's owner; failing here makes initdb refuse to run as root.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
    }
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    setUpProcess(process);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresServer::start()
{
    const QString bin = binaries();
    if (bin.isEmpty()) {
        m_failure = QStringLiteral("PostgreSQL's server programs are not installed (Debian package postgresql)");
        return false;
    }
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return false;
    }
    if (::geteuid() == 0) {
        const passwd *account = ::getpwnam("postgres");
        if (!account) {
            m_failure = QStringLiteral("running as root, and there is no postgres account to run the server as");
            return false;
        }
        m_uid = account->pw_uid;
        m_gid = account->pw_gid;
        if (::chown(m_dir.path().toLocal8Bit().constData(), m_uid, m_gid) != 0) {
            m_failure = QStringLiteral("cannot hand the temporary folder to the postgres account");
            return false;
        }
    }
    const QString passwordFile = m_dir.filePath(QStringLiteral("password"));
    {
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly)) {
            m_failure = QStringLiteral("cannot write the password file");
            return false;
        }
        file.write(m_password.toUtf8() + '\n');
    }
    if (m_uid != 0 && ::chown(passwordFile.toLocal8Bit().constData(), m_uid, m_gid) != 0) {
        m_failure = QStringLiteral("cannot hand the password file to the postgres account");
        return false;
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QString output;
    if (!run(bin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), user(), QStringLiteral("--pwfile=") + passwordFile,
              QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C.UTF-8"),
              QStringLiteral("--no-sync")},
             &output)) {
        m_failure = QStringLiteral("initdb failed: ") + output.right(2000);
        return false;
    }
    QFile::remove(passwordFile);
    m_port = kt::testing::freeLoopbackPort();
    m_process = std::make_unique<QProcess>();
    setUpProcess(*m_process);
    // Tests need no durability: a crash of the test machine throws the cluster away anyway.
    m_process->start(bin + QStringLiteral("/postgres"),
                     {QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-k"), m_dir.path(),
                      QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"), QStringLiteral("fsync=off"),
                      QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
                      QStringLiteral("full_page_writes=off"), QStringLiteral("-c"), QStringLiteral("max_connections=200")});
    if (!m_process->waitForStarted(10000)) {
        m_failure = QStringLiteral("the postgres program did not start: ") + m_process->errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    QString lastError;
    while (clock.elapsed() < 60000) {
        if (m_process->state() != QProcess::Running) {
            m_failure = QStringLiteral("the server stopped while starting: ") + QString::fromLocal8Bit(m_process->readAll()).right(2000);
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200)) {
            probe.abort();
            try {
                Connection::open(params(QStringLiteral("postgres")));
                return true;
            } catch (const DbError &e) {
                lastError = e.message(); // still starting up, or a sign-in that will never work
            }
        }
        m_process->waitForReadyRead(100);
    }
    m_failure = QStringLiteral("the server did not accept connections within a minute: ") + lastError;
    return false;
}

bool PostgresServer::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(m_process->processId()), SIGINT); // fast shutdown: sessions are ended, nothing waits for them
    if (m_process->waitForFinished(10000))
        return true;
    m_process->kill();
    m_process->waitForFinished(5000);
    return false;
}

bool PostgresServer::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 PostgresServer::pid() const
{
    return m_process ? m_process->processId() : 0;
}

ConnectionParams PostgresServer::params(const QString &database) const
{
    ConnectionParams p;
    p.engine = Engine::PostgreSql;
    p.host = host();
    p.port = m_port;
    p.database = database;
    p.user = user();
    p.password = m_password;
    return p;
}

ConnectionParams PostgresServer::createDatabase(const QString &prefix)
{
    const ConnectionParams p = params(QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++m_databases));
    Connection::createDatabase(p);
    return p;
}

} // namespace kt::db::testing
