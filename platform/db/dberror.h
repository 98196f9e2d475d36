#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

namespace kt::db {

// A failure reported by the database engine (or by this layer while talking
// to it). message() is the engine's own text; codes() are its error codes
// (Firebird's status codes, an ODBC driver's native error) and sqlState() the
// ODBC state, so that callers can tell a lock conflict from a syntax error.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, std::vector<long> codes = {}, QString sqlState = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_codes(std::move(codes)),
          m_sqlState(std::move(sqlState)) {}

    const QString &message() const { return m_message; }
    const std::vector<long> &codes() const { return m_codes; }
    const QString &sqlState() const { return m_sqlState; }
    bool hasCode(long code) const;

    // Another transaction changed or locked the same row; trying again may succeed.
    bool isConflict() const;
    // The connection is gone; it must not be used again.
    bool isConnectionLost() const;

private:
    QString m_message;
    std::vector<long> m_codes;
    QString m_sqlState;
};

} // namespace kt::db
