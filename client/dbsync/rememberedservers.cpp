/*
 * Reads and rewrites the remembered-server file, a short text file of lines each made of a digit
 * tag and an address.
 */
#include "client/dbsync/rememberedservers.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace kt::dbsync {

QList<RememberedServer> readRememberedServers(const QString &path)
{
    QList<RememberedServer> servers;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return servers;
    QTextStream in(&file);
    // Only the first five lines are looked at, whether or not they hold an address. A missing or
    // unreadable file gives an empty list.
    for (int line = 0; line < 5 && !in.atEnd(); ++line) {
        const QString text = in.readLine();
        if (text.isEmpty() || !text.at(0).isDigit() || text.at(0).digitValue() < 0)
            continue;
        const QString address = text.mid(1).trimmed();
        if (!address.isEmpty())
            servers << RememberedServer{text.at(0).digitValue(), address};
    }
    return servers;
}

bool rememberServer(const QString &path, const QString &used, const QStringList &others)
{
    // Every line gets tag 9. The others are trimmed, and blanks, the used address in any case, and
    // exact repeats are skipped.
    QStringList lines{QStringLiteral("9 ") + used.trimmed()};
    for (const QString &other : others) {
        const QString address = other.trimmed();
        const QString line = QStringLiteral("9 ") + address;
        if (!address.isEmpty() && address.compare(used.trimmed(), Qt::CaseInsensitive) != 0 && !lines.contains(line))
            lines << line;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // QSaveFile replaces path only when commit succeeds.
    return file.commit();
}

} // namespace kt::dbsync
