#pragma once

#include "server/serverconfig.h"

#include <QList>
#include <QString>
#include <optional>

namespace kt::agent {

// The sender of a private message as a client writes it: "(E)[S]N" — an
// optional enterprise tag "(E)", an optional server tag "[S]" and the
// employee number N.
struct SendNumber {
    std::optional<QString> enterprise; // the text between the first "(" and the first ")"
    QString server;                    // empty: no server tag
    QString employee;
};

// The enterprise tag is the text between the first "(" and the first ")"
// after it, and its first occurrence (with the brackets) is removed; what
// is left starting with "[" and holding a "]" carries the server tag up to
// that "]", the rest is the employee number.
SendNumber parseSendNumber(const QString &sendNumber);

// "(12,15)": the employee numbers, in order; nothing when the text is not
// of that form (blanks around the numbers are allowed).
std::optional<QList<qint32>> parseReceiptNumbers(const QString &receiptNumbers);

// A whole number written in decimal (blanks around it allowed), or nothing.
std::optional<qint32> parseInteger(const QString &text);

// The database a server tag stands for: of the database list, the entry of
// the last server name that equals the tag (when that entry is set);
// otherwise, and for no tag, the main database.
QString databaseOfServer(const server::ServerConfig &config, const QString &server);

} // namespace kt::agent
