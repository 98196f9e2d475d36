#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kt::rpc::testing {

// A self-signed certificate for 127.0.0.1, made with the openssl tool.
struct Certificate {
    QTemporaryDir dir;
    // dir is declared first, so it exists before these paths are built from it.
    QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QString key = dir.filePath(QStringLiteral("key.pem"));
    bool made = false;

    Certificate()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            return;
        QProcess p;
        p.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                          QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                          QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                          QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        made = p.waitForFinished(60000) && p.exitCode() == 0;
    }
};

} // namespace kt::rpc::testing
