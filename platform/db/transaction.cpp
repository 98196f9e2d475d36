#include "platform/db/transaction.h"
#include "platform/db/sqlscript.h"

namespace kt::db {

dataset::RowValues Transaction::executeReturning(const QString &sql, const QVariantList &params)
{
    dataset::DataPacket p = query(sql, params);
    if (p.rows.empty())
        return {};
    return std::move(p.rows.front());
}

void Transaction::executeScript(const QString &script)
{
    for (const QString &statement : splitSqlScript(script)) {
        try {
            execute(statement);
        } catch (const DbError &e) {
            throw DbError(e.message() + QStringLiteral("\n") + statement.left(500), e.codes(), e.sqlState());
        }
    }
}

} // namespace kt::db
