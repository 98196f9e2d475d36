#pragma once

#include "platform/rpc/server.h"

#include <QString>
#include <optional>

// A TLS certificate of the server's own, for an installation without a
// certificate from an authority: made once (EC P-256, signed by its own key,
// for this computer's name and addresses) and used again on every later
// start, so that clients can pin its fingerprint.
namespace kt::rpc {

struct SelfSignedCertificate {
    ServerTlsOptions files;
    bool made = false; // on this call, rather than found
};

// certificate.pem and private-key.pem in folder (made with the folder when
// missing; the key readable by its owner only; each file written whole or
// not at all). A pair found there is checked: both readable, the key the
// certificate's. Programs that share the folder and start together make
// one pair between them. Nothing, with the reason, when that fails.
std::optional<SelfSignedCertificate> selfSignedCertificate(const QString &folder, QString *error);

} // namespace kt::rpc
