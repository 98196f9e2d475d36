/*
 * Fills options.tls from the settings. It clears it first, then sets the configured certificate
 * and key pair, or a self-signed certificate kept in the tls folder under config_dir, or leaves it
 * empty.
 */
#include "server/servertls.h"
#include "platform/rpc/selfsignedcertificate.h"

#include <QDir>

namespace kt::server {

QString ownCertificateFolder(const ServerConfig &config)
{
    return QDir(config.config_dir).filePath(QStringLiteral("tls"));
}

bool chooseServerTls(const ServerConfig &config, rpc::ServerOptions &options, QString *error)
{
    options.tls = {};
    if (!config.tls.value_or(true))
        return true;
    if (!config.tls_certificate.isEmpty() || !config.tls_private_key.isEmpty()) {
        options.tls = {config.tls_certificate, config.tls_private_key};
        return true;
    }
    // When Tls is unset, the server makes a certificate of its own only if the listen address is
    // not loopback.
    if (!config.tls.value_or(!options.address.isLoopback()))
        return true;
    const std::optional<rpc::SelfSignedCertificate> own = rpc::selfSignedCertificate(ownCertificateFolder(config), error);
    if (!own)
        return false;
    options.tls = own->files;
    return true;
}

} // namespace kt::server
