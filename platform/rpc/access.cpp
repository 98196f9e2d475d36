#include "platform/rpc/access.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace kt::rpc {

namespace {

constexpr qsizetype kChallengeBytes = 32;

} // namespace

QByteArray newChallenge()
{
    QByteArray bytes(kChallengeBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()), reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return bytes.toHex();
}

bool isChallengeText(const QString &text)
{
    // Hex that survives the way back unchanged has no other character.
    const QByteArray latin = text.toLatin1();
    return text.size() == 2 * kChallengeBytes && QByteArray::fromHex(latin).toHex() == latin;
}

QString accessProof(const QByteArray &key, ProofSide side, const QString &challenge, const QString &clientNonce,
                    const QString &certificateFingerprint)
{
    // The parts are hex texts, so the line breaks between them cannot be
    // moved; the side keeps one proof from being sent back as the other.
    const QString text = (side == ProofSide::Client ? QStringLiteral("client") : QStringLiteral("server")) + QLatin1Char('\n') + challenge
                         + QLatin1Char('\n') + clientNonce + QLatin1Char('\n') + certificateFingerprint;
    return QString::fromLatin1(QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256).toHex());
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
