/*
 * Runs a pyftpdlib FTP server as a child Python process for tests, on a free loopback port with
 * one user whose home is root(). The port, credentials, root and rate reach the script as
 * command-line arguments. start waits until the port accepts connections, and kill, also run by
 * the destructor, ends the process.
 */
#include "platform/ftp/testsupport/ftpserver.h"
#include "cmake/freeport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpSocket>

namespace kt::ftp::testing {

namespace {

// The server program; its settings come as arguments so that nothing is spliced into code.
const char *kServerScript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
port, user, password, root, rate = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = authorizer
handler.passive_ports = None
if rate > 0:
    dtp = ThrottledDTPHandler
    dtp.read_limit = rate
    dtp.write_limit = rate
    handler.dtp_handler = dtp
server = FTPServer(("127.0.0.1", port), handler)
print("ready", flush=True)
server.serve_forever()
)";

} // namespace

// A rate above 0 limits both reads and writes to that many bytes per second; 0 or less leaves
// transfers unthrottled.
FtpServer::FtpServer(qint64 bytesPerSecond) : m_rate(bytesPerSecond)
{
    // The root is made here so the script gets an existing home folder and tests can put files
    // into it before start.
    QDir().mkpath(root());
}

FtpServer::~FtpServer()
{
    kill();
}

bool FtpServer::start()
{
    // The port is chosen before launch and passed to the script, so the probes below know where to
    // connect.
    m_port = kt::testing::freeLoopbackPort();
    m_process = std::make_unique<QProcess>();
    // Merged channels let a failed start report the interpreter's error output along with its
    // normal output.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Debian's interpreter, the one its python3-pyftpdlib is installed for (not a python3 a user put first on PATH).
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    m_process->start(python, {QStringLiteral("-c"), QString::fromLatin1(kServerScript), QString::number(m_port), user(),
                                                 password(), root(), QString::number(m_rate)});
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // A process that has already exited will never listen; its output says why.
        if (m_process->state() == QProcess::NotRunning) {
            m_failure = QStringLiteral("the FTP server stopped: ") + QString::fromLocal8Bit(m_process->readAll());
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        // Readiness is judged by a successful TCP connection to the port.
        if (probe.waitForConnected(200))
            return true;
        // Also serves as a short pause between probes.
        m_process->waitForReadyRead(100);
    }
    m_failure = QStringLiteral("the FTP server did not listen within 20 seconds");
    return false;
}

void FtpServer::kill()
{
    // Does nothing without a running process, so a test may kill the server before the destructor
    // does.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->kill();
    // Waits up to 5 seconds for the process to end.
    m_process->waitForFinished(5000);
}

} // namespace kt::ftp::testing
