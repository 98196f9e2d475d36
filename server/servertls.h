#pragma once

#include "platform/rpc/server.h"
#include "server/serverconfig.h"

namespace kt::server {

// Which certificate a server serves, from the settings and the address it
// listens on (options.address):
//   Tls=0                             none: plain connections;
//   TlsCertificate/TlsPrivateKey set  those files;
//   beyond loopback, or Tls=1         a certificate of its own, made on the
//                                     first start in tls/ beside server.ini
//                                     and used again afterwards;
//   otherwise (loopback)              none.
// False, with the reason, when the certificate of its own cannot be made or
// the one found there cannot be used.
bool chooseServerTls(const ServerConfig &config, rpc::ServerOptions &options, QString *error);

// The folder of that certificate.
QString ownCertificateFolder(const ServerConfig &config);

} // namespace kt::server
