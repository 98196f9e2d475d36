/*
 * Strips a 上午/下午 marker from a date-time text. When the rest parses, the hour is moved onto the
 * 24-hour clock and its wall-clock milliseconds are returned.
 */
#include "server/ampmdatetime.h"
#include "platform/dataset/values.h"

namespace kt::server {

AmPmDateTime readAmPmDateTime(const QString &input)
{
    static const QString morning = QStringLiteral("上午"), afternoon = QStringLiteral("下午");
    const bool isAfternoon = input.contains(afternoon);
    const bool marked = isAfternoon || input.contains(morning);
    QString text = input;
    if (marked)
        text = text.remove(morning).remove(afternoon).simplified();

    bool ok = false;
    const QDateTime parsed = dataset::values::parseDateTimeText(text, &ok);
    // Unparsed text comes back without the marker and without milliseconds.
    if (!ok)
        return {text, std::nullopt};
    const QDate date = parsed.date();
    QTime time = parsed.time();
    if (marked) {
        const int hour = time.hour();
        // 下午 adds twelve hours to 1–11 ("下午 03:04" becomes 15:04); 上午 12 becomes 0 ("上午 12:30"
        // becomes 00:30); any other hour stands as read.
        if (isAfternoon && hour >= 1 && hour <= 11)
            time = time.addSecs(12 * 3600);
        else if (!isAfternoon && hour == 12)
            time = time.addSecs(-12 * 3600);
        text = date.toString(QStringLiteral("yyyy-MM-dd ")) + time.toString(QStringLiteral("HH:mm:ss"));
    }
    return {text, dataset::values::wallMs(date, time)};
}

} // namespace kt::server
