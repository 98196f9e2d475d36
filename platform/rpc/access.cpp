#include "platform/rpc/access.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace kt::rpc {

QByteArray newChallenge()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()), reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return bytes.toHex();
}

QString accessProof(const QByteArray &key, const QString &challenge)
{
    return QString::fromLatin1(QMessageAuthenticationCode::hash(challenge.toUtf8(), key, QCryptographicHash::Sha256).toHex());
}

bool sameProof(const QString &a, const QString &b)
{
    const QByteArray x = a.toLatin1(), y = b.toLatin1();
    unsigned difference = unsigned(x.size() ^ y.size());
    for (qsizetype i = 0; i < qMin(x.size(), y.size()); ++i)
        difference |= unsigned(quint8(x[i]) ^ quint8(y[i]));
    return difference == 0;
}

} // namespace kt::rpc
