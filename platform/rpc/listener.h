#pragma once

#include "platform/rpc/server.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

namespace kt::rpc {

// The listening socket. With a certificate and key it wraps every accepted
// connection in TLS before the first byte of a message is read.
class Listener : public QTcpServer {
public:
    explicit Listener(QObject *parent) : QTcpServer(parent) {}

    // False, with the reason, when the files cannot be read.
    bool loadTls(const ServerTlsOptions &tls, QString *error);
    // Of the certificate loaded; empty without TLS.
    QString certificateFingerprint() const;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    bool m_tls = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

} // namespace kt::rpc
