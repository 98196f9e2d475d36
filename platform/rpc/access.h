#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

// The access key of an installation: client and server prove to each other
// that they know the key, before any other call and without sending it.
//
//   Challenge()            -> S   a fresh random text of the server
//   Prove(client proof, C) -> server proof
//
// C is a fresh random text of the client. Both proofs are HMAC-SHA256 under
// the key (hex) of S, C and the SHA-256 fingerprint of the server's TLS
// certificate, each side taking the certificate it sees: the server its own,
// the client the one it received (empty on a plain connection). Someone in
// the middle who shows the client another certificate makes both proofs
// fail, so a client that knows the key can trust a certificate that no
// authority signed. One Prove per Challenge; a wrong proof or any other call
// first is answered with EAccessDenied and the connection closed.
namespace kt::rpc {

inline const QString kAccessService = QStringLiteral("KTAccess");
inline const QString kAccessDenied = QStringLiteral("EAccessDenied");

// What a connection has shown so far; shared by the calls of one connection
// (which run one at a time).
struct ConnectionAccess {
    std::mutex mutex;
    QByteArray challenge;
    bool proven = false;
    // Of the server's own certificate on an encrypted connection, set when
    // the connection is accepted; empty on a plain one.
    QString certificateFingerprint;
};

enum class ProofSide { Client, Server };

// 64 random hex digits.
QByteArray newChallenge();
bool isChallengeText(const QString &text);
QString accessProof(const QByteArray &key, ProofSide side, const QString &challenge, const QString &clientNonce,
                    const QString &certificateFingerprint);
// Compares in a time that does not depend on where the texts differ.
bool sameProof(const QString &a, const QString &b);

} // namespace kt::rpc
