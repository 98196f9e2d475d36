#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>

// The access key of an installation: a client proves that it knows the key
// before any other call, without sending it. The server answers Challenge
// with a fresh random text; the client answers Prove with the HMAC-SHA256 of
// that text under the key (hex). One Prove per Challenge; a wrong proof or any
// other call first is answered with EAccessDenied and the connection closed.
namespace kt::rpc {

inline const QString kAccessService = QStringLiteral("KTAccess");
inline const QString kAccessDenied = QStringLiteral("EAccessDenied");

// What a connection has shown so far; shared by the calls of one connection
// (which run one at a time).
struct ConnectionAccess {
    std::mutex mutex;
    QByteArray challenge;
    bool proven = false;
};

QByteArray newChallenge();
QString accessProof(const QByteArray &key, const QString &challenge);
// Compares in a time that does not depend on where the texts differ.
bool sameProof(const QString &a, const QString &b);

} // namespace kt::rpc
