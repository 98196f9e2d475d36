#include "database/systemdatabase.h"
#include "common/cipher/passwordcipher.h"
#include "database/metadatasource.h"
#include "database/schema.h"
#include "database/starter.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QFile>
#include <QFileInfo>

namespace kt::schema {

namespace {

void build(const db::ConnectionParams &params, const QString &adminPassword, const std::function<void(const QString &)> &progress,
           StarterContent content, bool &created)
{
    auto connection = db::Connection::createDatabase(params);
    created = true;
    const QStringList ddl = Schema::system().createStatements(dialectOf(params.engine));
    {
        auto t = connection->begin();
        for (const QString &statement : ddl)
            t->execute(statement);
        t->commit(); // tables take rows only once committed
    }
    if (progress)
        progress(QStringLiteral("已创建 %1 个表、索引和视图").arg(ddl.size()));
    auto t = connection->begin();
    const QStringList rows = starterStatements();
    for (const QString &statement : rows)
        t->execute(statement);
    int metadataRows = 0;
    const QList<SourceText> sources = content == StarterContent::WithDocuments ? embeddedMetadataSources() : QList<SourceText>{};
    for (const SourceText &source : sources) {
        const QList<SourceRow> metadata = parseMetadataSource(Schema::system(), source);
        loadMetadataRows(*t, metadata);
        metadataRows += int(metadata.size());
    }
    const qint64 updated = t->execute(QStringLiteral("update ss_user set user_passwd = ? where user_name = ?"),
                                      {cipher::Encrypt(adminPassword, cipher::storedPasswordKey()), QStringLiteral("admin")});
    if (updated != 1)
        throw db::DbError(QStringLiteral("the starter company has no user admin"));
    t->commit();
    if (progress)
        progress(QStringLiteral("已写入首个公司（%1 条记录，%2 条元数据）").arg(rows.size()).arg(metadataRows));
}

} // namespace

Dialect dialectOf(db::Engine engine)
{
    switch (engine) {
    case db::Engine::PostgreSql: return Dialect::PostgreSql;
    case db::Engine::SqlServer: return Dialect::SqlServer;
    case db::Engine::Firebird: break;
    }
    return Dialect::Firebird;
}

void createSystemDatabase(const db::ConnectionParams &params, const QString &adminPassword,
                          const std::function<void(const QString &)> &progress, StarterContent content)
{
    if (params.isEmbedded() && QFileInfo::exists(params.database))
        throw db::DbError(QStringLiteral("Database file '%1' already exists").arg(params.database));
    bool created = false;
    try {
        build(params, adminPassword, progress, content, created);
    } catch (...) {
        db::ConnectionPool::closeIdle(params);
        // Nothing half-built stays behind; a database that was there before is never touched.
        if (params.isEmbedded() || (created && params.engine != db::Engine::Firebird)) {
            try {
                db::Connection::dropDatabase(params);
            } catch (const db::DbError &) {
            }
        }
        throw;
    }
}

} // namespace kt::schema
