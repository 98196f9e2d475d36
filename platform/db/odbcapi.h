#pragma once

// Private to platform/db: the few pieces of the ODBC API (unixODBC) the ODBC
// driver needs — handles that free themselves, and the driver's diagnostics
// turned into DbError.

#include "platform/db/dberror.h"

#include <sql.h>
#include <sqlext.h>

namespace kt::db::odbc {

// The process's one ODBC environment (ODBC 3 behaviour).
SQLHENV environment();

// An ODBC handle of one type, freed when it goes out of scope.
template <SQLSMALLINT Type>
class Handle {
public:
    Handle() = default;
    explicit Handle(SQLHANDLE parent);
    ~Handle() { reset(); }
    Handle(Handle &&o) noexcept : m_handle(o.m_handle) { o.m_handle = SQL_NULL_HANDLE; }
    Handle &operator=(Handle &&o) noexcept
    {
        if (this != &o) {
            reset();
            m_handle = o.m_handle;
            o.m_handle = SQL_NULL_HANDLE;
        }
        return *this;
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    SQLHANDLE get() const { return m_handle; }
    void reset()
    {
        if (m_handle != SQL_NULL_HANDLE)
            SQLFreeHandle(Type, m_handle);
        m_handle = SQL_NULL_HANDLE;
    }

private:
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

using ConnectionHandle = Handle<SQL_HANDLE_DBC>;
using StatementHandle = Handle<SQL_HANDLE_STMT>;

// The diagnostics of a failed call as a DbError: the driver's texts joined,
// the first record's SQLSTATE and every record's native error code.
DbError diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const QString &context = {});

// Throws the handle's diagnostics unless rc is a success.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString &context = {});

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// UTF-16 text to and from the driver's wide-character calls.
inline const SQLWCHAR *wide(const QString &text) { return reinterpret_cast<const SQLWCHAR *>(text.utf16()); }
inline QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

} // namespace kt::db::odbc
