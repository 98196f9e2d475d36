#pragma once

#include <QDateTime>
#include <QString>

namespace kt::shell {

// The menu page's clock: "2024.6.3  周一   09:05" (no leading zeros in the
// date, the short weekday name, hours and minutes with two digits each).
QString menuClockText(const QDateTime &time);

// The caption over the list area: a two-character caption is spread out with
// two blanks between its characters ("常  用"); others stay as they are.
QString blockCaptionText(const QString &caption);

// "yyyymmdd" of the metadata stamp, with " [单机版]" for the single-workstation edition.
QString versionCaptionText(const QDateTime &metadataStamp, bool singleWorkstation);

} // namespace kt::shell
