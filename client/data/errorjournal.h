#pragma once

#include <QString>
#include <exception>

// The client's error journal: rows of ss_error in the main database, and a
// local file for the rows that cannot reach it. Nothing here throws, so it
// can be called from any catch block.
namespace kt::data {

// Writes one row to ss_error: time, employee, document type, document number,
// the first 2000 characters of the text. When the row cannot be written (the
// server is gone, the database refuses it) the line goes to the local
// journal file instead.
void XSaveErrorMessage(int order_type_number, int order_number, const QString &text) noexcept;

// The local journal of the month: log/client_error_yyyyMM.txt under the
// client's work folder, one line per entry.
QString localErrorJournalPath();

// True when the error is a connection to the application server that could
// not be opened or was lost.
bool isLostConnection(const std::exception &e);

// What a user is told of an unexpected error: a lost or refused connection
// to the application server in words, anything else as its own text.
QString userErrorText(const std::exception &e);

} // namespace kt::data
