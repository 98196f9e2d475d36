#include "client/data/tda_firebird.h"
#include "client/foundation/session.h"
#include "common/counters/numbercounters.h"
#include "platform/db/dberror.h"

namespace kt::data {

TDA_FireBird::TDA_FireBird()
{
    iConnectType = foundation::ConnectType::Firebird;
}

db::ConnectionParams TDA_FireBird::connectionParams() const
{
    db::ConnectionParams p;
    p.database = sDBName.trimmed();
    if (!sSa.trimmed().isEmpty())
        p.user = sSa.trimmed();
    p.password = sSaPasswd;
    return p;
}

TDA_SQL2000::ErrorReport TDA_FireBird::connectionErrorReport(const db::DbError &error, bool attaching) const
{
    // Failing to attach to the file means another running copy of the
    // program holds it; any other error is the database's own and is shown as it is.
    return {attaching ? QStringLiteral("无法连接到数据文件(单机版只能同时打开一套程序)") : error.message(), QStringLiteral("连接错误")};
}

QDateTime TDA_FireBird::XGetTime()
{
    // The single-workstation edition answers with this computer's clock.
    return QDateTime::currentDateTime();
}

std::optional<int> TDA_FireBird::reserve(int enterprise_number, const QString &table_info, const QString &field_info, int number_count)
{
    // A database that serves several enterprises numbers each enterprise's rows on its own counters.
    if (enterprise_number > 0)
        return counters::reserveEnterpriseNumbers(connectionParams(), enterprise_number, table_info, field_info, number_count);
    return counters::reserveTableNumbers(connectionParams(), table_info, number_count);
}

} // namespace kt::data
