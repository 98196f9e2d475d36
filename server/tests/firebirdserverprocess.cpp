#include "firebirdserverprocess.h"
#include "cmake/freeport.h"

#include "platform/db/connection.h"
#include "platform/db/transaction.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <csignal>

namespace kt::server::testing {

namespace {

QString isqlProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
}

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text.toUtf8()) >= 0;
}

} // namespace

QString FirebirdServerProcess::installation()
{
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
}

QString FirebirdServerProcess::serverProgram()
{
    return QStringLiteral("/usr/sbin/firebird");
}

bool FirebirdServerProcess::available(QString *why)
{
    if (!QFileInfo(serverProgram()).isExecutable())
        *why = serverProgram() + QStringLiteral(" is not installed (Debian package firebird3.0-server)");
    else if (!QDir(installation()).exists(QStringLiteral("plugins")))
        *why = QStringLiteral("no Firebird installation at ") + installation();
    else if (isqlProgram().isEmpty())
        *why = QStringLiteral("isql-fb is not installed (Debian package firebird3.0-utils)");
    else
        return true;
    return false;
}

FirebirdServerProcess::FirebirdServerProcess(const QString &alias, const QString &sourceDatabase, const QString &password)
    : m_alias(alias)
    , m_password(password)
{
    if (!QFile::copy(sourceDatabase, databaseFile()))
        m_failure = QStringLiteral("cannot copy ") + sourceDatabase;
    QFile::setPermissions(databaseFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

FirebirdServerProcess::~FirebirdServerProcess()
{
    stop();
}

void FirebirdServerProcess::addDatabase(const QString &alias, const QString &sourceDatabase)
{
    const QString file = m_dir.filePath(alias + QStringLiteral(".fdb"));
    if (!QFile::copy(sourceDatabase, file))
        m_failure = QStringLiteral("cannot copy ") + sourceDatabase;
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_otherAliases << alias;
}

QString FirebirdServerProcess::host() const
{
    return QStringLiteral("127.0.0.1/%1").arg(m_port);
}

QProcessEnvironment FirebirdServerProcess::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_dir.filePath(QStringLiteral("root")));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
    // The tools must not sign in with someone else's defaults.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

bool FirebirdServerProcess::prepareRoot()
{
    const QDir system(installation());
    QDir dir(m_dir.path());
    if (!dir.mkpath(QStringLiteral("root")) || !dir.mkpath(QStringLiteral("lock"))) {
        m_failure = QStringLiteral("cannot make folders in ") + m_dir.path();
        return false;
    }
    const QDir root(dir.filePath(QStringLiteral("root")));
    // Binaries, messages and plugins are the installation's; the two
    // configuration files are our own.
    for (const QString &entry : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (entry != QLatin1String("firebird.conf") && entry != QLatin1String("databases.conf"))
            QFile::link(system.filePath(entry), root.filePath(entry));
    // The database signs its own users in: SYSDBA lives in the database.
    QString aliases = QStringLiteral("%1 = %2\n{\n    SecurityDatabase = %1\n}\n").arg(m_alias, databaseFile());
    for (const QString &other : std::as_const(m_otherAliases))
        aliases += QStringLiteral("%1 = %2\n{\n    SecurityDatabase = %3\n}\n").arg(other, m_dir.filePath(other + QStringLiteral(".fdb")), m_alias);
    if (!writeText(root.filePath(QStringLiteral("databases.conf")), aliases)) {
        m_failure = QStringLiteral("cannot write databases.conf");
        return false;
    }
    writeFirebirdConf();
    return true;
}

void FirebirdServerProcess::writeFirebirdConf()
{
    // Loopback only; one process serves every attachment.
    writeText(m_dir.filePath(QStringLiteral("root/firebird.conf")),
              QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nServerMode = Super\n").arg(m_port));
}

bool FirebirdServerProcess::createAdministrator()
{
    // The embedded engine on the alias: no server runs yet, and the user
    // goes into the alias's own security database. The password travels
    // on standard input, never on a command line.
    QProcess isql;
    isql.setProcessEnvironment(environment());
    isql.start(isqlProgram(), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"), user(), m_alias});
    QString quoted = m_password;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    isql.write(QStringLiteral("create user SYSDBA password '%1' using plugin Srp;\ncommit;\n").arg(quoted).toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000)) {
        isql.kill();
        isql.waitForFinished(5000);
        m_failure = QStringLiteral("isql-fb did not finish");
        return false;
    }
    const QByteArray errors = isql.readAllStandardError().trimmed();
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 || !errors.isEmpty()) {
        m_failure = QStringLiteral("creating SYSDBA failed: ") + QString::fromLocal8Bit(errors);
        return false;
    }
    return true;
}

bool FirebirdServerProcess::start()
{
    if (!m_failure.isEmpty())
        return false;
    QString why;
    if (!available(&why)) {
        m_failure = why;
        return false;
    }
    if (!prepareRoot() || !createAdministrator())
        return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = kt::testing::freeLoopbackPort();
        writeFirebirdConf();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(environment());
        // What it says goes to the test's output, so that no full pipe stops it.
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        // Without a switch the server stays in the foreground, one process
        // (the guardian fbguard would be the daemon); it runs as our user,
        // who owns every file it opens.
        m_process->start(serverProgram(), {});
        if (!m_process->waitForStarted(10000)) {
            m_failure = QStringLiteral("cannot start ") + serverProgram() + QStringLiteral(": ") + m_process->errorString();
            return false;
        }
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_process->state() != QProcess::NotRunning) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(200) && m_process->state() != QProcess::NotRunning)
                return true;
            m_process->waitForFinished(100);
        }
        m_failure =
            QStringLiteral("the Firebird server did not listen on port %1 (see its output and the system's firebird log)").arg(m_port);
        if (m_process->state() != QProcess::NotRunning) {
            stop();
            return false;
        }
        // Ended at once: most likely the port was taken meanwhile; try another.
    }
    return false;
}

bool FirebirdServerProcess::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 FirebirdServerProcess::pid() const
{
    return m_process ? m_process->processId() : 0;
}

bool FirebirdServerProcess::stop()
{
    if (!running())
        return false;
    const pid_t id = pid_t(pid());
    ::kill(id, SIGTERM);
    // Firebird 3 now and then keeps running after SIGTERM with nothing
    // attached; its own guardian kills the server when it has not ended a
    // few seconds after the signal, and so do we.
    if (m_process->waitForFinished(5000))
        return true;
    ::kill(id, SIGKILL);
    m_process->waitForFinished(5000);
    return false;
}

std::unique_ptr<db::Connection> FirebirdServerProcess::connect(const QString &alias) const
{
    db::ConnectionParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = m_port;
    p.database = alias;
    p.user = user();
    p.password = m_password;
    return db::Connection::open(p);
}

void FirebirdServerProcess::execute(const QString &alias, const QString &sql, const QVariantList &values) const
{
    auto connection = connect(alias);
    auto t = connection->begin();
    t->execute(sql, values);
    t->commit();
}

} // namespace kt::server::testing
