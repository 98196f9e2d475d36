/*
 * Converts between a certificate's SHA-256 digest as 64 lower-case hex digits and the
 * colon-separated upper-case form people read.
 */
#include "platform/rpc/fingerprint.h"

#include <QCryptographicHash>
#include <QSslCertificate>

namespace kt::rpc {

namespace {

constexpr qsizetype kDigits = 64;

} // namespace

QString certificateFingerprint(const QSslCertificate &certificate)
{
    if (certificate.isNull())
        return {};
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

QString readableFingerprint(const QString &fingerprint)
{
    QStringList pairs;
    // Takes two characters at a time, and an odd trailing character is dropped: abc becomes AB.
    for (qsizetype i = 0; i + 1 < fingerprint.size(); i += 2)
        pairs << fingerprint.mid(i, 2).toUpper();
    return pairs.join(QLatin1Char(':'));
}

QString parseFingerprint(const QString &text)
{
    QString digits = text.toLower();
    digits.remove(QLatin1Char(':'));
    digits.remove(QLatin1Char(' '));
    const QByteArray latin = digits.toLatin1();
    // The hex round trip rejects non-hex characters: fromHex skips them, so the re-encoded bytes
    // no longer equal the input.
    return digits.size() == kDigits && QByteArray::fromHex(latin).toHex() == latin ? digits : QString();
}

} // namespace kt::rpc
