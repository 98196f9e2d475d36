/*
 * Decides per call which database a TVIDuvazir works on and funnels every public operation into a
 * few shared paths. The object starts on the configured main database, and routeBy switches it
 * only when a "_2013" operation passes a non-empty server name. Each operation then takes a
 * connection from ConnectionPool built from connectionParams. The save widths share saveDelta and
 * the counter forms share reserve. Database errors go through UniConnection1Error, which sets
 * bScriptError, before the statement or tag is logged. File calls go straight to the shared
 * FileStorage, and company calls build a CompanyDirectory over the routed database.
 */
#include "server/viduvazir.h"
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/values.h"
#include "platform/db/connectionpool.h"
#include "platform/db/operations.h"
#include "platform/db/provider.h"
#include "platform/rpc/rpcerror.h"
#include "server/companydirectory.h"
#include "server/databaseparams.h"
#include "common/counters/numbercounters.h"
#include "server/serverlog.h"

#include <QDir>

namespace kt::server {

namespace {

// Gives file_size a text type and file_date a date-time type; the join never matches.
const QString kUpdateListSql = QStringLiteral(
    " select a.server_path,a.to_path,b.col_nvarchar as file_size,b.col_datetime as file_date "
    "from ss_update_list as a left join field_template as b on 1=0 where a.block=0");

// Builds one log line per failed packet. The kinds table is indexed by the kind's integer value,
// so a modify failure with message m and code 7 reads "UpdateError:Modify  [m]  Error Code:7". The
// first arg fills %1 and %2, and the chained one fills %3.
QString updateErrorLine(const db::ApplyError &error)
{
    static const char *const kinds[] = {"", "Insert", "Modify", "Delete"};
    return QStringLiteral("UpdateError:%1  [%2]  Error Code:%3").arg(QLatin1String(kinds[int(error.kind)]), error.message).arg(error.code);
}

// Matches column names without regard to case, so file_size also finds FILE_SIZE. A missing column
// throws instead of returning an index that the caller would then use on every row.
int fieldIndex(const dataset::DataPacket &packet, const QString &name)
{
    for (int i = 0; i < packet.fields.size(); ++i)
        if (packet.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw dataset::DataSetError(QStringLiteral("no column ") + name);
}

// Logs first, then raises EFileStorageError with the same message for the caller. Because it never
// returns, downloadsequence can use chunk after its catch without reading an unset value.
[[noreturn]] void raiseFileError(const FileStorageError &e)
{
    WriteServerLog(e.message());
    throw rpc::RemoteException(QStringLiteral("EFileStorageError"), e.message());
}

} // namespace

// sIP is kept for the company directory, and the database starts as the configured main one.
TVIDuvazir::TVIDuvazir(const ServerState &state, QString callerAddress)
    : sIP(std::move(callerAddress)), m_state(state), m_database(state.config.db_name)
{
}

// The name is resolved against the config by the free function of the same name. The result
// replaces m_database for the rest of this call object's work.
void TVIDuvazir::SelectDatabase(const QString &server_name)
{
    m_database = server::SelectDatabase(m_state.config, server_name);
}

// An empty name keeps the current database, so a "_2013" call with an empty server name behaves
// like the plain operation.
void TVIDuvazir::routeBy(const QString &server_name)
{
    if (!server_name.isEmpty())
        SelectDatabase(server_name);
}

db::ConnectionParams TVIDuvazir::connectionParams() const
{
    return databaseParams(m_state.config, m_database);
}

// Every handled database error passes here, so bScriptError stays true until RunSql or saveDelta
// clears it at their start.
void TVIDuvazir::UniConnection1Error(const db::DbError &error)
{
    bScriptError = true;
    WriteServerLog(QStringLiteral("Script Error ") + error.message());
}

void TVIDuvazir::otherError(const std::exception &error)
{
    // A packet that cannot be read or written, say: its words go to the log too.
    WriteServerLog(QStringLiteral("Error ") + QString::fromUtf8(error.what()));
}

// Reads the whole result into one encoded packet. On a caught error the statement is logged after
// the error line and an invalid QVariant is returned. ReturnData_2013 turns that into an
// error_flag of -1, and a valid packet into 1.
QVariant TVIDuvazir::ReturnData(const QString &sql_text)
{
    try {
        db::PooledConnection c = db::ConnectionPool::acquire(connectionParams());
        return db::readQueryPacket(*c, sql_text);
    } catch (const db::DbError &e) {
        UniConnection1Error(e);
    } catch (const std::exception &e) {
        otherError(e);
    }
    WriteServerLog(QStringLiteral(" <ReturnData> ") + sql_text);
    return {};
}

QVariant TVIDuvazir::ReturnData_2013(const QString &sql_text, qint32 &error_flag, const QString &server_name)
{
    routeBy(server_name);
    QVariant data = ReturnData(sql_text);
    error_flag = data.isValid() ? 1 : -1;
    return data;
}

// Clears bScriptError first, so the flag reflects this script only. The result is 1 when the whole
// script ran and -1 when a database error stopped it; that error and the script are both logged.
// Only database errors are caught here.
qint32 TVIDuvazir::RunSql(const QString &sql_text)
{
    bScriptError = false;
    try {
        db::PooledConnection c = db::ConnectionPool::acquire(connectionParams());
        db::runScript(*c, sql_text);
        return 1;
    } catch (const db::DbError &e) {
        UniConnection1Error(e); // rolled back
    }
    WriteServerLog(QStringLiteral(" <RunSql> ") + sql_text);
    return -1;
}

qint32 TVIDuvazir::RunSql_2013(const QString &sql_text, const QString &server_name)
{
    routeBy(server_name);
    return RunSql(sql_text);
}

// Answers with the text of the first value of the result. After a database error it logs the
// statement and answers an empty string.
QString TVIDuvazir::GetString(const QString &sql_text)
{
    try {
        db::PooledConnection c = db::ConnectionPool::acquire(connectionParams());
        return db::firstValueText(db::readQuery(*c, sql_text));
    } catch (const db::DbError &e) {
        UniConnection1Error(e);
    }
    WriteServerLog(QStringLiteral(" <GetString> ") + sql_text);
    return {};
}

QString TVIDuvazir::GetString_2013(const QString &sql_text, const QString &server_name)
{
    routeBy(server_name);
    return GetString(sql_text);
}

// Shared by the 5-, 8- and 12-slot saves: slot i of deltas pairs with slot i of tables, and both
// spans come from arrays of the same length. All packets go to one applyPackets call on one
// connection, and 1 means no packet failed.
qint32 TVIDuvazir::saveDelta(std::span<const QVariant> deltas, std::span<const QString> tables, const QString &sql_text, const char *tag)
{
    bScriptError = false;
    QList<QByteArray> packets;
    QStringList names;
    for (size_t i = 0; i < tables.size(); ++i) {
        packets << deltas[i].toByteArray();
        names << tables[i];
    }
    try {
        db::PooledConnection c = db::ConnectionPool::acquire(connectionParams());
        // Every packet is tried, so that the log names each table that failed.
        const std::vector<db::PacketFailure> failures = db::applyPackets(*c, packets, names, sql_text, db::ApplyOptions{true, false}, false);
        if (failures.empty())
            return 1;
        QString failedTables;
        // Each failure gets its own UpdateError line, then one summary line of the tag and the
        // failed table names. For example, tables a and c failing give " <SaveDelta> /a/c".
        for (const db::PacketFailure &f : failures) {
            WriteServerLog(updateErrorLine(f.error));
            failedTables += QLatin1Char('/') + f.table;
        }
        WriteServerLog(QLatin1String(tag) + failedTables);
    } catch (const db::DbError &e) {
        UniConnection1Error(e);
    } catch (const std::exception &e) {
        otherError(e);
    }
    return -1;
}

qint32 TVIDuvazir::SaveDelta(const std::array<QVariant, 5> &delta, const std::array<QString, 5> &table_info, const QString &sql_text)
{
    return saveDelta(delta, table_info, sql_text, " <SaveDelta> ");
}

// The "_2013" save forms only route, then run the plain save of the same width on the chosen
// database.
qint32 TVIDuvazir::SaveDelta_2013(const std::array<QVariant, 5> &delta, const std::array<QString, 5> &table_info,
                                  const QString &sql_text, const QString &server_name)
{
    routeBy(server_name);
    return SaveDelta(delta, table_info, sql_text);
}

qint32 TVIDuvazir::SaveDelta8(const std::array<QVariant, 8> &delta, const std::array<QString, 8> &table_info, const QString &sql_text)
{
    return saveDelta(delta, table_info, sql_text, " <SaveDelta8> ");
}

qint32 TVIDuvazir::SaveDelta8_2013(const std::array<QVariant, 8> &delta, const std::array<QString, 8> &table_info,
                                   const QString &sql_text, const QString &server_name)
{
    routeBy(server_name);
    return SaveDelta8(delta, table_info, sql_text);
}

qint32 TVIDuvazir::SaveDelta12(const std::array<QVariant, 12> &delta, const std::array<QString, 12> &table_info, const QString &sql_text)
{
    return saveDelta(delta, table_info, sql_text, " <SaveDelta12> ");
}

qint32 TVIDuvazir::SaveDelta12_2013(const std::array<QVariant, 12> &delta, const std::array<QString, 12> &table_info,
                                    const QString &sql_text, const QString &server_name)
{
    routeBy(server_name);
    return SaveDelta12(delta, table_info, sql_text);
}

// A positive enterprise_number picks the enterprise counters, and zero or less picks the plain
// ones. An empty optional answers 0, and a database error answers -1 after it is logged.
qint32 TVIDuvazir::reserve(int enterprise_number, const QString &table_info, const QString &field_info, int number_count)
{
    try {
        const db::ConnectionParams database = connectionParams();
        const std::optional<int> before =
            enterprise_number > 0 ? counters::reserveEnterpriseNumbers(database, enterprise_number, table_info, field_info, number_count)
                                  : counters::reserveNumbers(database, table_info, field_info, number_count);
        return before.value_or(0);
    } catch (const db::DbError &e) {
        UniConnection1Error(e);
        return -1;
    }
}

qint32 TVIDuvazir::GetMaxNumber(const QString &table_info, const QString &field_info, const qint32 &number_count)
{
    return reserve(0, table_info, field_info, number_count);
}

// Passes 0 as the enterprise number, so it always takes the plain counters, only on the routed
// database.
qint32 TVIDuvazir::GetMaxNumber_2013(const QString &table_info, const QString &field_info, const qint32 &number_count,
                                     const QString &server_name)
{
    routeBy(server_name);
    return reserve(0, table_info, field_info, number_count);
}

qint32 TVIDuvazir::GetMaxNumber_2013EP(const qint32 &enterprise_number, const QString &table_info, const QString &field_info,
                                       const qint32 &number_count, const QString &server_name)
{
    routeBy(server_name);
    return reserve(enterprise_number, table_info, field_info, number_count);
}

// The server's own local clock, not the database's.
QDateTime TVIDuvazir::GetTime()
{
    return QDateTime::currentDateTime();
}

// Lists the update files, with size and modification time taken from the file storage as it is now
// rather than from the database.
QVariant TVIDuvazir::GetUpdateInfo()
{
    try {
        db::PooledConnection c = db::ConnectionPool::acquire(connectionParams());
        auto t = c->begin({true});
        dataset::DataPacket packet = t->query(kUpdateListSql);
        t->commit();
        const int path = fieldIndex(packet, QStringLiteral("server_path"));
        const int size = fieldIndex(packet, QStringLiteral("file_size"));
        const int date = fieldIndex(packet, QStringLiteral("file_date"));
        // Rows whose server_path the storage cannot describe are skipped and keep the null size
        // and date that the join gave them.
        for (dataset::RowValues &row : packet.rows) {
            qint64 bytes = 0;
            QDateTime modified;
            if (!m_state.storage.describe(dataset::values::toText(packet.fields.at(path).type, row[size_t(path)]), &bytes, &modified))
                continue;
            const dataset::FieldDef &sizeField = packet.fields.at(size), &dateField = packet.fields.at(date);
            // The byte count goes in as decimal text, so 2048 bytes become "2048", converted into
            // the column's declared type and size. The date goes through the same conversion for
            // its column.
            row[size_t(size)] = dataset::values::toStorage(sizeField.type, sizeField.size, QString::number(bytes), sizeField.name);
            row[size_t(date)] = dataset::values::toStorage(dateField.type, dateField.size, modified, dateField.name);
        }
        return dataset::encodeDataPacket(packet);
    } catch (const db::DbError &e) {
        UniConnection1Error(e);
    } catch (const std::exception &e) {
        otherError(e);
    }
    WriteServerLog(QStringLiteral(" <GetUpdateInfo> "));
    return {};
}

// The outputs are cleared first, so a missing file answers empty data and size 0 with only a log
// line. A storage failure, by contrast, raises to the caller.
void TVIDuvazir::downloadsequence(const QString &filename, const qint32 &sequence, QByteArray &filedata, qint64 &filesize)
{
    filedata.clear();
    filesize = 0;
    FileStorage::Chunk chunk;
    try {
        // sequence selects which chunk of the fixed contract chunk size is read.
        chunk = m_state.storage.readChunk(filename, sequence, contracts::kFileChunkSize);
    } catch (const FileStorageError &e) {
        raiseFileError(e);
    }
    if (!chunk.exists) {
        WriteServerLog(QStringLiteral("文件不存在: ") + filename);
        return;
    }
    filedata = chunk.data;
    filesize = chunk.fileSize;
}

// isfirst and the data pass unchanged to the storage, and any storage failure is logged and raised
// to the caller.
void TVIDuvazir::uploadchunk(const bool &isfirst, const QString &filename, const QByteArray &filedata)
{
    try {
        m_state.storage.appendChunk(filename, isfirst, filedata);
    } catch (const FileStorageError &e) {
        raiseFileError(e);
    }
}

// Routes first, so the directory's connections come from the data center's database. The lambdas
// capture this, so the directory must not outlive this call object. Its database errors land in
// UniConnection1Error like those of every other operation.
CompanyDirectory TVIDuvazir::companyDirectory(const QString &data_center_server_name)
{
    routeBy(data_center_server_name);
    return CompanyDirectory([this] { return db::ConnectionPool::acquire(connectionParams()); }, sIP,
                            [this](const db::DbError &error) { UniConnection1Error(error); });
}

qint32 TVIDuvazir::SetCompanyAddress(const QString &company_server_name, const QString &company_server_password,
                                     const QString &data_center_server_name)
{
    return companyDirectory(data_center_server_name).setAddress(company_server_name, company_server_password);
}

// Shares registerAddress with SetCompanyAddress4; this form passes nullptr where
// SetCompanyAddress4 passes its web_update_datetime out-parameter.
qint32 TVIDuvazir::SetCompanyAddress3(const QString &company_server_name, const QString &company_server_password,
                                      const QString &data_center_server_name, qint32 &f_update_cm)
{
    return companyDirectory(data_center_server_name).registerAddress(company_server_name, company_server_password, f_update_cm, nullptr);
}

qint32 TVIDuvazir::SetCompanyAddress4(const QString &company_server_name, const QString &company_server_password,
                                      const QString &data_center_server_name, qint32 &f_update_cm, QDateTime &web_update_datetime)
{
    return companyDirectory(data_center_server_name)
        .registerAddress(company_server_name, company_server_password, f_update_cm, &web_update_datetime);
}

QString TVIDuvazir::GetCompanyAddress(const QString &company_server_name, const QString &company_server_password,
                                      const QString &data_center_server_name)
{
    return companyDirectory(data_center_server_name).address(company_server_name, company_server_password);
}

qint32 TVIDuvazir::UpdateCompanyInfo(const QString &company_server_name, const QString &company_server_password,
                                     const QString &data_center_server_name, const QString &info_string)
{
    return companyDirectory(data_center_server_name).updateInfo(company_server_name, company_server_password, info_string);
}

// SqlServer breaks out of the switch to the final return. That return also answers any provider
// value outside the three cases.
qint32 TVIDuvazir::GetSqlDialect()
{
    switch (m_state.config.provider) {
    case DatabaseProvider::Firebird: return qint32(contracts::SqlDialect::Firebird);
    case DatabaseProvider::PostgreSql: return qint32(contracts::SqlDialect::PostgreSql);
    case DatabaseProvider::SqlServer: break;
    }
    return qint32(contracts::SqlDialect::SqlServer);
}

} // namespace kt::server
