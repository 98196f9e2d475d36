#pragma once

// An FTP server of its own for tests: pyftpdlib (Debian python3-pyftpdlib)
// run by python3 on a free loopback port, one user with full rights on a
// temporary folder, stopped by its pid. Downloads can be slowed down so that
// a test can stop the server in the middle of one.

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace kt::ftp::testing {

class FtpServer {
public:
    // bytesPerSecond > 0 slows every transfer down to about that rate.
    explicit FtpServer(qint64 bytesPerSecond = 0);
    ~FtpServer();
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    bool start();
    void kill();
    QString failure() const { return m_failure; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }

    quint16 port() const { return m_port; }
    QString user() const { return QStringLiteral("erp"); }
    QString password() const { return QStringLiteral("ftp-Secret1"); }
    // The folder the user sees as the FTP root.
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }

private:
    QTemporaryDir m_dir;
    qint64 m_rate;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    QString m_failure;
};

} // namespace kt::ftp::testing
