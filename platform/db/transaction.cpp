/*
 * Builds Transaction's shared helpers on the driver's query() and execute(): the first returned
 * row, a fetch-everything fallback for row streaming, packet encoding fed row by row, and running
 * a script statement by statement.
 */
#include "platform/db/transaction.h"
#include "platform/db/sqlscript.h"

#include <optional>

namespace kt::db {

dataset::RowValues Transaction::executeReturning(const QString &sql, const QVariantList &params)
{
    dataset::DataPacket p = query(sql, params);
    // No row gives empty values, not an error.
    if (p.rows.empty())
        return {};
    return std::move(p.rows.front());
}

void Transaction::queryRows(const QString &sql, const QVariantList &params, const std::function<void(const dataset::FieldDefs &)> &fields,
                            const std::function<void(dataset::RowValues &)> &row)
{
    dataset::DataPacket packet = query(sql, params);
    fields(packet.fields);
    for (dataset::RowValues &r : packet.rows)
        row(r);
}

QByteArray Transaction::queryPacket(const QString &sql, const QVariantList &params)
{
    // The encoder needs the field definitions, which reach it only through the fields callback,
    // called before any row.
    std::optional<dataset::DataPacketEncoder> encoder;
    queryRows(
        sql, params, [&](const dataset::FieldDefs &fields) { encoder.emplace(fields); },
        [&](const dataset::RowValues &row) { encoder->addRow(row); });
    return encoder->finish();
}

void Transaction::executeScript(const QString &script)
{
    for (const QString &statement : splitSqlScript(script)) {
        try {
            execute(statement);
        } catch (const DbError &e) {
            // Adds the failing statement, cut to 500 characters, to the message, keeping the codes
            // and SQL state; later statements do not run.
            throw DbError(e.message() + QStringLiteral("\n") + statement.left(500), e.codes(), e.sqlState());
        }
    }
}

} // namespace kt::db
