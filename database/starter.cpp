/*
 * Reads the embedded starter/minimal.sql as UTF-8 and splits it into statements.
 */
#include "database/starter.h"

#include "database/embeddedfiles.h"
#include "platform/db/sqlscript.h"

namespace kt::schema {

QStringList starterStatements()
{
    return db::splitSqlScript(QString::fromUtf8(detail::embeddedFile(QStringLiteral("starter/minimal.sql"))));
}

} // namespace kt::schema
