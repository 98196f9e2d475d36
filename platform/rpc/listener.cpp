/*
 * Accepts TCP connections. Once loadTls has loaded a certificate and key, each accepted descriptor
 * becomes a server-side TLS socket that is queued as a pending connection; without TLS the base
 * class's handling is kept.
 */
#include "platform/rpc/listener.h"
#include "platform/rpc/fingerprint.h"

#include <QFile>
#include <QSslSocket>

namespace kt::rpc {

bool Listener::loadTls(const ServerTlsOptions &tls, QString *error)
{
    // m_tls is cleared first and set only at the end, so a load that fails leaves
    // incomingConnection serving plain connections.
    m_tls = false;
    if (!tls.enabled())
        return true;
    // Only the first certificate read from the file is used as the local certificate.
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(tls.certificateFile);
    if (certificates.isEmpty()) {
        *error = QStringLiteral("No certificate can be read from %1").arg(tls.certificateFile);
        return false;
    }
    QFile keyFile(tls.privateKeyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The private key %1 cannot be read").arg(tls.privateKeyFile);
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    // The PEM is tried as an RSA key, then as an EC key; the first that yields a non-null key is
    // kept.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        m_key = QSslKey(pem, algorithm);
        if (!m_key.isNull())
            break;
    }
    if (m_key.isNull()) {
        *error = QStringLiteral("%1 holds no usable RSA or EC private key").arg(tls.privateKeyFile);
        return false;
    }
    m_certificate = certificates.front();
    m_tls = true;
    return true;
}

QString Listener::certificateFingerprint() const
{
    return m_tls ? kt::rpc::certificateFingerprint(m_certificate) : QString();
}

void Listener::incomingConnection(qintptr socketDescriptor)
{
    if (!m_tls) {
        QTcpServer::incomingConnection(socketDescriptor);
        return;
    }
    auto *socket = new QSslSocket(this);
    // A descriptor the socket cannot adopt is dropped together with the socket.
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    // The socket is queued as pending before its handshake is started.
    addPendingConnection(socket);
    socket->startServerEncryption();
}

} // namespace kt::rpc
