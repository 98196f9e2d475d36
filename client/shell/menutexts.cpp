/*
 * Formats the menu page's clock, its spaced block captions and its version caption.
 */
#include "client/shell/menutexts.h"

#include <QLocale>

namespace kt::shell {

QString menuClockText(const QDateTime &time)
{
    const QDate d = time.date();
    // Built once; dayOfWeek runs from 1 for Monday to 7, matching the index QLocale::dayName
    // expects.
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Integer arg() adds no padding, so 3 June 2024 reads "2024.6.3", while the time uses
    // two-digit hours and minutes.
    return QStringLiteral("%1.%2.%3").arg(d.year()).arg(d.month()).arg(d.day()) + QStringLiteral("  ")
           + chinese.dayName(d.dayOfWeek(), QLocale::ShortFormat) + QStringLiteral(" ") + QStringLiteral("  ")
           + time.time().toString(QStringLiteral("HH:mm"));
}

QString blockCaptionText(const QString &caption)
{
    // size() counts UTF-16 units, so only captions of exactly two units are spread out.
    if (caption.size() != 2)
        return caption;
    return caption.at(0) + QStringLiteral("  ") + caption.at(1);
}

QString versionCaptionText(const QDateTime &metadataStamp, bool singleWorkstation)
{
    // A stamp of 3 June 2024 yields the version text followed by "20240603".
    QString text = QStringLiteral("软件版本：") + metadataStamp.toString(QStringLiteral("yyyyMMdd"));
    if (singleWorkstation)
        text += QStringLiteral(" [单机版]");
    return text;
}

} // namespace kt::shell
