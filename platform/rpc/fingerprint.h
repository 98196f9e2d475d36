#pragma once

#include <QString>

class QSslCertificate;

// SHA-256 fingerprints of certificates: lower-case hex without separators
// inside the program, AB:CD:… (as openssl x509 -fingerprint prints it) for
// people.
namespace kt::rpc {

// Empty for a null certificate.
QString certificateFingerprint(const QSslCertificate &certificate);
QString readableFingerprint(const QString &fingerprint);
// The fingerprint a person wrote, in either form (colons, blanks and letter
// case do not matter); empty when it is not 32 bytes of hex.
QString parseFingerprint(const QString &text);

} // namespace kt::rpc
