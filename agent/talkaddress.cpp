/*
 * Parses the address fields of a private message: the sender text, the receipt list and plain
 * integers. It also maps a server tag to the configured database. The number parsers return
 * nothing rather than a partial result when any part is malformed.
 */
#include "agent/talkaddress.h"

#include <QRegularExpression>

namespace kt::agent {

SendNumber parseSendNumber(const QString &sendNumber)
{
    SendNumber result;
    QString rest = sendNumber;
    const qsizetype open = rest.indexOf(QLatin1Char('('));
    // Searching for ")" only from the "(" onward ignores a ")" before it: for "25)(3" close is -1
    // and no enterprise tag is taken.
    const qsizetype close = open < 0 ? -1 : rest.indexOf(QLatin1Char(')'), open);
    if (open >= 0 && close > open) {
        result.enterprise = rest.mid(open + 1, close - open - 1);
        rest.remove(open, close - open + 1);
    }
    const qsizetype end = rest.indexOf(QLatin1Char(']'));
    // end > 0 refuses a "]" at the very start; "[]25" gives end 1, an empty server tag and
    // employee "25".
    if (rest.startsWith(QLatin1Char('[')) && end > 0) {
        result.server = rest.mid(1, end - 1);
        rest = rest.mid(end + 1);
    }
    result.employee = rest;
    return result;
}

std::optional<qint32> parseInteger(const QString &text)
{
    // Only digits with an optional sign pass, so "0x10" and "1.5" fail here; toInt's ok then
    // catches values beyond qint32, such as "2147483648".
    static const QRegularExpression decimal(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

std::optional<QList<qint32>> parseReceiptNumbers(const QString &receiptNumbers)
{
    // No sign is allowed inside the list, so "(-7)" fails; after trimming, dropping the first and
    // last characters strips the brackets.
    static const QRegularExpression list(QStringLiteral("^\\s*\\(\\s*[0-9]+\\s*(,\\s*[0-9]+\\s*)*\\)\\s*$"));
    if (!list.match(receiptNumbers).hasMatch())
        return std::nullopt;
    const QString inner = receiptNumbers.trimmed().mid(1).chopped(1);
    QList<qint32> numbers;
    for (const QString &item : inner.split(QLatin1Char(','))) {
        const std::optional<qint32> number = parseInteger(item);
        if (!number)
            return std::nullopt; // beyond the range of an employee number
        // Repeats are dropped, keeping first positions: "(7,7,9)" gives 7, 9.
        if (!numbers.contains(*number))
            numbers << *number;
    }
    return numbers;
}

QString databaseOfServer(const server::ServerConfig &config, const QString &server)
{
    // Counting down returns the highest matching index, so a later entry with the same name wins
    // over an earlier one.
    if (!server.isEmpty())
        for (int i = server::kServerNameCount - 1; i >= 0; --i)
            if (config.server_names[size_t(i)] == server)
                return config.databases[size_t(i)].isEmpty() ? config.db_name : config.databases[size_t(i)];
    return config.db_name;
}

} // namespace kt::agent
