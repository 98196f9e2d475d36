#pragma once

#include <QString>
#include <optional>

namespace kt::server {

// A date-time a company's server reports as text. Its locale may write the
// time on the twelve-hour clock with "上午" (a.m.) or "下午" (p.m.) before
// or after it: "2026-12-15 下午 03:04:05". Taking the marker out alone would
// move an afternoon to the morning, so a marked time that can be read is
// put on the 24-hour clock: "2026-12-15 15:04:05".
struct AmPmDateTime {
    // Without the marker. A marked text that could be read is rewritten as
    // "yyyy-MM-dd HH:mm:ss"; any other text is left as it came.
    QString text;
    // What the text stands for (wall-clock milliseconds, as the database
    // stores date-times); nullopt when it is not a date-time.
    std::optional<qint64> wallMs;
};

AmPmDateTime readAmPmDateTime(const QString &text);

} // namespace kt::server
