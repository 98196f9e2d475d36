/*
 * Provides the process's single ODBC environment, allocates connection and statement handles under
 * their parents, and turns a failed call's diagnostic records into one DbError. environment()
 * allocates the environment on its first call. Connection handles are allocated under it, and
 * statement handles under a connection. check() is what the other call sites use: on a failure it
 * reads up to eight diagnostic records from the handle and throws them together.
 */
#include "platform/db/odbcapi.h"

#include <QStringList>
#include <mutex>

namespace kt::db::odbc {

// wide() and fromWide() reinterpret SQLWCHAR buffers as QString's UTF-16 data, so the build stops
// where the driver manager's wide character has another width.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the ODBC driver manager must use UTF-16 wide characters");

SQLHENV environment()
{
    // A function-local static is initialised once, even with concurrent first callers; if the
    // lambda throws, the next call tries again.
    static SQLHENV env = [] {
        SQLHENV e = SQL_NULL_HENV;
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e)))
            throw DbError(QStringLiteral("The ODBC driver manager cannot be started"));
        // ODBC 3 behaviour has to be declared on the environment before any connection is
        // allocated on it.
        SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

template <SQLSMALLINT Type>
Handle<Type>::Handle(SQLHANDLE parent)
{
    // A failed allocation leaves no new handle to ask, so diagnostics come from the parent: the
    // environment for a connection, the connection for a statement.
    constexpr SQLSMALLINT parentType = Type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
    check(SQLAllocHandle(Type, parent, &m_handle), parentType, parent);
}

// The constructor is defined only in this file, so these two instantiations are the handle types
// other files can construct.
template class Handle<SQL_HANDLE_DBC>;
template class Handle<SQL_HANDLE_STMT>;

DbError diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const QString &context)
{
    QStringList texts;
    QString firstState;
    std::vector<long> codes;
    for (SQLSMALLINT record = 1; record <= 8; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048];
        SQLSMALLINT length = 0;
        // length counts characters and can exceed the buffer when the text was cut, hence the qMin
        // below.
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message, SQLSMALLINT(std::size(message)), &length);
        if (!succeeded(rc))
            break;
        if (firstState.isEmpty())
            firstState = fromWide(state, 5);
        codes.push_back(long(native));
        // Drivers put their names in brackets in front: keep the database's own words.
        QString text = fromWide(message, qMin<qsizetype>(length, qsizetype(std::size(message)) - 1)).trimmed();
        // For example, "[Driver][Server]Invalid column." becomes "Invalid column."; an unclosed
        // bracket stops the stripping.
        while (text.startsWith(QLatin1Char('['))) {
            const qsizetype close = text.indexOf(QLatin1Char(']'));
            if (close < 0)
                break;
            text = text.mid(close + 1);
        }
        texts << text.trimmed();
    }
    QString message = texts.isEmpty() ? QStringLiteral("The ODBC driver reported an error without a message") : texts.join(QLatin1Char(' '));
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    return DbError(message, std::move(codes), firstState);
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString &context)
{
    // SQL_SUCCESS_WITH_INFO counts as success, so warnings never throw.
    if (!succeeded(rc))
        throw diagnostics(handleType, handle, context);
}

} // namespace kt::db::odbc
