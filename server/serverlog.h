#pragma once

#include <QDateTime>
#include <QString>

namespace kt::server {

// The folder of the monthly log files (set once at start-up).
void setServerLogFolder(const QString &folder);

// "server_info_" + year + two-digit month + ".txt".
QString serverLogFileName(const QDate &date);

// Appends one line — the local date and time, ": ", the text — to this
// month's file. Line breaks inside the text become blanks, so that one
// entry is always one line and no text can pose as another entry. Entries
// from all threads are written under one lock, each with a single append.
void WriteServerLog(const QString &text);
void writeServerLogAt(const QDateTime &when, const QString &text);

} // namespace kt::server
