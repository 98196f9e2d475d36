/*
 * Creates and fills a new system database. build first runs the schema's DDL in its own committed
 * transaction. It then writes the starter rows, any embedded metadata and the encrypted passwords
 * in a single transaction. With several enterprises, build sets a default enterprise number of 1
 * before those rows and the first enterprise's registration, drops the default afterwards, and
 * creates the per-enterprise table functions. createSystemDatabase wraps build so that a failure
 * closes idle connections, drops what it may, and rethrows.
 */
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

constexpr int kFirstEnterprise = 1;
// The user name of the shipped company's purchaser (database/metadata/70_purchaser.ktm).
const QString kStarterPurchaser = QStringLiteral("张采购");

// The first company as enterprise 1: its registration row, the counter that
// numbers further enterprises, and its own copies of the document counters.
QStringList firstEnterpriseStatements()
{
    // Table names are lower-cased and quoted into an IN list that is matched against
    // lower(table_name).
    QStringList tables;
    for (const Table *table : Schema::system().enterpriseTables())
        tables << QLatin1Char('\'') + table->name.toLower() + QLatin1Char('\'');
    // With kFirstEnterprise 1, the statements register enterprise 1 under ss_setup's company name,
    // set the enterprise counter to 2, and copy the document counters into enterprise 1.
    return {
        QStringLiteral("insert into wb_enterprise (wb_enterprise_number, wb_enterprise_name, reg_datetime, reg_employee_number) "
                       "select %1, company_name, current_timestamp, 1 from ss_setup")
            .arg(kFirstEnterprise),
        QStringLiteral("insert into ss_number (table_name, field_name, max_number) values ('wb_enterprise', 'wb_enterprise_number', %1)")
            .arg(kFirstEnterprise + 1),
        QStringLiteral("insert into ss_number_enterprise (enterprise_number, table_name, field_name, max_number) "
                       "select %1, table_name, field_name, max_number from ss_number where lower(table_name) in (%2)")
            .arg(kFirstEnterprise)
            .arg(tables.join(QLatin1Char(','))),
    };
}

void runCommitted(db::Connection &connection, const QStringList &statements)
{
    auto t = connection.begin();
    for (const QString &statement : statements)
        t->execute(statement);
    t->commit(); // Firebird: a changed table takes rows only once committed
}

void build(const db::ConnectionParams &params, const QString &adminPassword, const QString &purchaserPassword,
           const std::function<void(const QString &)> &progress, StarterContent content, Tenancy tenancy, bool &created)
{
    auto connection = db::Connection::createDatabase(params);
    // Set before any DDL runs, so the caller's cleanup knows a database now exists even if a later
    // step throws.
    created = true;
    const Schema &schema = Schema::system();
    const bool enterprises = tenancy == Tenancy::Enterprises;
    const QStringList ddl = schema.createStatements(dialectOf(params.engine), tenancy);
    // The DDL is committed before any rows are inserted, as Firebird requires.
    runCommitted(*connection, ddl);
    if (enterprises) // the first company's rows land in enterprise 1
        runCommitted(*connection, schema.enterpriseDefaultStatements(kFirstEnterprise));
    if (progress)
        progress(QStringLiteral("已创建 %1 个表、索引和视图").arg(ddl.size()));
    // Everything up to the commit below shares this transaction, so a failure leaves none of the
    // company's rows.
    auto t = connection->begin();
    const QStringList rows = starterStatements();
    for (const QString &statement : rows)
        t->execute(statement);
    int metadataRows = 0;
    const QList<SourceText> sources = content == StarterContent::WithDocuments ? embeddedMetadataSources() : QList<SourceText>{};
    for (const SourceText &source : sources) {
        // A parse error throws while the transaction is still open, so nothing from any source is
        // committed.
        const QList<SourceRow> metadata = parseMetadataSource(Schema::system(), source);
        loadMetadataRows(*t, metadata);
        metadataRows += int(metadata.size());
    }
    const qint64 updated = t->execute(QStringLiteral("update ss_user set user_passwd = ? where user_name = ?"),
                                      {cipher::Encrypt(adminPassword, cipher::storedPasswordKey()), QStringLiteral("admin")});
    // Exactly one row must change; otherwise the starter rows have no admin user.
    if (updated != 1)
        throw db::DbError(QStringLiteral("the starter company has no user admin"));
    // The purchaser of the shipped company comes with its documents.
    if (content == StarterContent::WithDocuments
        && t->execute(QStringLiteral("update ss_user set user_passwd = ? where user_name = ?"),
                      {cipher::Encrypt(purchaserPassword, cipher::storedPasswordKey()), kStarterPurchaser})
               != 1)
        throw db::DbError(QStringLiteral("the starter company has no purchaser"));
    // These statements read ss_setup and ss_number, so they must run after the starter rows.
    if (enterprises)
        for (const QString &statement : firstEnterpriseStatements())
            t->execute(statement);
    t->commit();
    if (progress)
        progress(QStringLiteral("已写入首个公司（%1 条记录，%2 条元数据）").arg(rows.size()).arg(metadataRows));
    // The default is dropped only after the first company's rows are committed.
    if (enterprises) {
        // From here on every row names its enterprise itself.
        runCommitted(*connection, schema.enterpriseDefaultStatements(0));
        const QStringList functions = schema.tableFunctionStatements(dialectOf(params.engine));
        runCommitted(*connection, functions);
        if (progress)
            progress(QStringLiteral("已创建 %1 个企业数据函数").arg(functions.size()));
    }
}

} // namespace

Dialect dialectOf(db::Engine engine)
{
    switch (engine) {
    case db::Engine::PostgreSql: return Dialect::PostgreSql;
    case db::Engine::SqlServer: return Dialect::SqlServer;
    // Firebird, and any value not listed, maps to the Firebird dialect.
    case db::Engine::Firebird: break;
    }
    return Dialect::Firebird;
}

void createSystemDatabase(const db::ConnectionParams &params, const QString &adminPassword,
                          const std::function<void(const QString &)> &progress, StarterContent content, Tenancy tenancy,
                          const QString &purchaserPassword)
{
    // Refusing an existing embedded file means the drop in the catch below never removes a file
    // that was there before.
    if (params.isEmbedded() && QFileInfo::exists(params.database))
        throw db::DbError(QStringLiteral("Database file '%1' already exists").arg(params.database));
    bool created = false;
    try {
        build(params, adminPassword, purchaserPassword, progress, content, tenancy, created);
    } catch (...) {
        // Closes the pool's idle connections for these parameters before any drop is tried.
        db::ConnectionPool::closeIdle(params);
        // Nothing half-built stays behind; a database that was there before is never touched.
        if (params.isEmbedded() || (created && params.engine != db::Engine::Firebird)) {
            // An error from the drop is swallowed so that the original exception is the one
            // rethrown.
            try {
                db::Connection::dropDatabase(params);
            } catch (const db::DbError &) {
            }
        }
        throw;
    }
}

} // namespace kt::schema
