#include "client/foundation/textutils.h"

#include <cmath>

namespace kt::foundation {

QString QuoteSql(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return quoted.trimmed();
}

QString ReplaceAllIgnoreCase(const QString &text, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return text;
    QString result = text;
    result.replace(oldText, newText, Qt::CaseInsensitive);
    return result;
}

QString MoneyInWords(double amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString places = QStringLiteral("万仟佰拾亿仟佰拾万仟佰拾元角分");
    // Amount in fen; nearbyint follows the default rounding mode, halves to even.
    // Fifteen places hold at most 9 999 999 999 999.99; a larger amount (or
    // one that is not a number) has no words rather than wrong ones.
    const double rounded = std::nearbyint(std::fabs(amount) * 100.0);
    if (!std::isfinite(rounded) || rounded >= 1e15)
        return {};
    const QString sign = amount < 0 ? QStringLiteral("负") : QString();
    const long long fen = static_cast<long long>(rounded);
    const QString field = QString::number(fen).rightJustified(15, QLatin1Char(' '));

    QString text;
    // Only the last 15 characters have a place; a wider number does not fit the field.
    const qsizetype offset = field.size() - 15;
    for (int i = 0; i < 15; ++i) {
        const QChar c = field.at(offset + i);
        if (c.isDigit()) {
            text += digits.at(c.digitValue());
            text += places.at(i);
        }
    }

    static const char16_t *const steps[][2] = {
        {u"零元", u"元"}, {u"零拾", u"零"}, {u"零佰", u"零"}, {u"零仟", u"零"}, {u"零万", u"万"},
        {u"零亿", u"亿"}, {u"亿万", u"亿"}, {u"零零零", u"零"}, {u"零零", u"零"}, {u"零万", u"万"},
        {u"零亿", u"亿"}, {u"亿万", u"亿"}, {u"零元", u"元"},
    };
    for (const auto &step : steps)
        text.replace(QString::fromUtf16(step[0]), QString::fromUtf16(step[1]));

    if (text.contains(QStringLiteral("零分")))
        text.replace(QStringLiteral("零角"), QStringLiteral("整"));
    else
        text.replace(QStringLiteral("零角"), QStringLiteral("零"));
    text.remove(QStringLiteral("零分"));
    return sign + text;
}

QString DisplayFormat(int decimals)
{
    const QString zeros(decimals > 0 ? decimals : 2, QLatin1Char('0'));
    return QStringLiteral(",0.") + zeros + QStringLiteral(";-,0.") + zeros;
}

int DecimalsOfFormat(const QString &format)
{
    if (format.contains(QLatin1Char('-')) && format.contains(QLatin1Char(';')) && format.contains(QLatin1Char(',')))
        return int(std::ceil((format.size() - 8) / 2.0));
    return 2;
}

} // namespace kt::foundation
